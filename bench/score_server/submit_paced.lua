-- wrk: submit.lua's submissions, each connection waiting PACE milliseconds (the second
-- argument) after an answer before it sends again: a steady load below saturation, at
-- which the latency is what a player waits rather than how long the queue has grown.
local here = debug.getinfo(1, "S").source:match("^@(.*/)") or "./"
dofile(here .. "submit.lua")

local pace = 0
local submit_init = init
function init(args)
  submit_init(args)
  pace = tonumber(args[2]) or 0
end

function delay()
  return pace
end
