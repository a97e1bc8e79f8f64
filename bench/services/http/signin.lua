-- Password sign-ins of the benchmark's players, round the list: each costs one password hash.
local names, counter = {}, 0
for line in io.lines(os.getenv("PLAYERS")) do
  names[#names + 1] = line:match("%S+ %S+ %S+ (%S+)")
end

function request()
  counter = counter + 1
  local name = names[(counter % #names) + 1]
  local body = "jewels=0&data_user=%7B%22UserName%22%3A%22" .. name ..
               "%22%2C%22Pwd%22%3A%22bench-password%22%2C%22type%22%3A%22signin%22%7D"
  return wrk.format("POST", "/sv2/zuzavaravud/index.php?action=insert_user&deviceid=" .. name, nil, body)
end
