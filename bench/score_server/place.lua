-- wrk: place queries for scores spread over the whole range.
local counter = 0

function request()
  counter = counter + 1
  return wrk.format("GET", "/chimebox/top2.php?first_name=A&last_name=B&addr=C&country=D&score=" ..
    ((counter * 7919) % 18001))
end
