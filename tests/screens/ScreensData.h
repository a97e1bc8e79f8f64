// ScreensData: the fixture data every screen test shows: a catalogue of long titles and artists in
// several scripts, a 28-character player name, leaderboard rows with long names, an adventure of
// three packs.
#pragma once

#include "platform/json/JSONNode.h"

#include <string>

namespace screens {

inline constexpr const char* kPlayerName = "Longest Drum Player Name Yet"; // 28 characters

inline platform::JSONNode LongCatalogue()
{
    struct Song {
        const char* name;
        const char* artist;
    };
    const Song songs[] = {
        {"The Lanterns That Burned All Night Over the Old Harbour", "Orchestra of the Northern Lights"},
        {"夜明けの港で燃え続けたランタンたちの長い長い物語", "北の光のオーケストラと仲間たち"},
        {"เพลงของโคมไฟที่ส่องสว่างตลอดคืนเหนือท่าเรือเก่า", "วงดุริยางค์แสงเหนือและผองเพื่อน"},
        {"Фонари, что горели всю ночь над старой гаванью", "Оркестр северного сияния и друзья"},
        {"Những chiếc đèn lồng cháy suốt đêm trên bến cảng cũ", "Dàn nhạc Ánh sáng phương Bắc"},
        {"Copper Road", "Tambrel Studio"},
        {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"},
        {"Morning Lanterns", "Tambrel Studio"},
    };
    platform::JSONNode root = platform::JSONNode::NewObject();
    root["isLoad"] = true; // confirmed with the server this run: the song tab asks for nothing
    int id = 1;
    for (const Song& song : songs) {
        platform::JSONNode record = platform::JSONNode::NewObject();
        record["IdMusic"] = std::to_string(id);
        record["Name"] = song.name;
        record["Songer"] = song.artist;
        // Two levels, so the list carries a heading between them.
        record["Level"] = id <= 4 ? 1 : 2;
        record["StarRequired"] = id <= 4 ? 0 : 12;
        root["data"].Add(record);
        ++id;
    }
    return root;
}

inline platform::JSONNode LongAdventure(int levels = 25)
{
    platform::JSONNode root = platform::JSONNode::NewObject();
    root["isLoad"] = true;
    for (int i = 1; i <= levels; ++i) {
        platform::JSONNode record = platform::JSONNode::NewObject();
        record["IdMusic"] = std::to_string(100 + i);
        record["Name"] = "The Lanterns That Burned All Night, part " + std::to_string(i);
        record["Songer"] = "Orchestra of the Northern Lights";
        root["data"].Add(record);
    }
    return root;
}

// A leaderboard reply ("list_data") whose first rows carry long names, scores and songs.
inline std::string LongLeaderboard()
{
    const char* names[] = {kPlayerName,
                           "Светлана Александровна Кузнецова",
                           "Nguyễn Thị Phương Thảo Ngọc",
                           "スーパーリズムマスター七十七号",
                           "สมชายผู้ยิ่งใหญ่แห่งจังหวะดนตรี",
                           "Mira"};
    std::string rows;
    int score = 987654321;
    int user = 42; // the first row is the signed-in player's own
    for (const char* name : names) {
        platform::JSONNode entry = platform::JSONNode::NewObject();
        entry["UserId"] = std::to_string(user++);
        entry["FullName"] = name;
        entry["Score"] = score;
        entry["IdMusic"] = "1";
        entry["Name"] = "The Lanterns That Burned All Night Over the Old Harbour";
        entry["Songer"] = "Orchestra of the Northern Lights";
        rows += (rows.empty() ? "" : ",") + entry.ToString();
        score -= 12345;
    }
    return R"({"limit":20,"list_data":[)" + rows + "]}";
}

} // namespace screens
