-- Score sends of signed-in players, as the result screen makes them: each a better score than the
-- player's last on that song, so every request writes. Each wrk thread takes its own players.
local players, mine, counter, thread_id, threads = {}, {}, 0, 0, 1
for line in io.lines(os.getenv("PLAYERS")) do
  local id, token, base = line:match("(%S+) (%S+) (%S+)")
  players[#players + 1] = {id = id, token = token, base = tonumber(base)}
end
local songs = {"1", "2", "3", "4", "5", "6"}
local next_thread = 0

function setup(thread)
  thread:set("thread_id", next_thread)
  next_thread = next_thread + 1
end

function init(args)
  threads = tonumber(os.getenv("THREADS"))
  for i, player in ipairs(players) do
    if (i - 1) % threads == thread_id then mine[#mine + 1] = player end
  end
end

function request()
  counter = counter + 1
  local player = mine[(counter % #mine) + 1]
  local round = math.floor(counter / #mine)
  local song = songs[(round % #songs) + 1]
  local score = player.base + math.floor(round / #songs) + 1
  local body = "limitStart=0&IdMusic=" .. song .. "&Score=" .. score .. "&Star=1&UserId=" .. player.id ..
               "&UserName=p&Pwd=" .. player.token .. "&Fb_Id=&Role=0"
  return wrk.format("POST", "/sv2/zuzavaravud/index.php?action=get_scores_by_music&deviceid=bench", nil, body)
end
