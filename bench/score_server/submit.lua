-- wrk: every request a submission under a name never sent before (thread, count and
-- the run's tag), with scores spread over the whole range.
local tag = "r"
local counter = 0
local id = 0
local next_id = 0

function setup(thread)
  thread:set("id", next_id)
  next_id = next_id + 1
end

function init(args)
  if args[1] then tag = args[1] end
end

function request()
  counter = counter + 1
  return wrk.format("GET", "/chimebox/top1.php?first_name=" .. tag .. "t" .. id .. "n" .. counter ..
    "&last_name=Load&addr=1%20Bench%20Road&country=Loopback&score=" .. ((counter * 7919 + id) % 18001))
end
