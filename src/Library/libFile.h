// libFile: the game's file layer: one JSON value per file in the persistent data folder, stored as
// the compact JSON text enciphered with the file cipher (Crypto).
#pragma once

#include "platform/json/JSONNode.h"

#include <string>

namespace Library {

class libFile {
public:
    // The key text of the JSON files: the configured "ENCRYPT_KEY", the same text as
    // Crypto::ENCRYPT_KEY(). Read when asked, so a configuration loaded at start-up is the one in force.
    static std::string JSON_ENCRYPT_KEY();

    // baseDir empty means the persistent data folder; the path is baseDir + "/" + filename. Writes the
    // enciphered compact JSON text of data as the whole file. When the cipher yields nothing, or the
    // file cannot be written, the previous file stays as it was and false is returned.
    static bool SaveFileJson(const std::string& filename, const platform::JSONNode& data,
                             const std::string& baseDir = "");
    // None when the file is missing, cannot be read, does not decipher (cut short, zero length, wrong
    // key) or deciphers to empty text or to text that is no JSON object or array.
    static platform::JSONNode LoadFileJson(const std::string& filename, const std::string& baseDir = "");

    // What reading a file found, for callers that must tell a file they may replace (missing, or
    // read and found corrupt) from one they must keep (it could not be read: a folder, a pipe, a
    // device, a permission or I/O error, a file far larger than any the game writes).
    struct FileRead {
        enum class Status { Ok, Missing, Unreadable, Corrupt };
        Status status = Status::Missing;
        platform::JSONNode data; // none unless Ok
    };
    // Never throws and never blocks; a file that cannot be read is logged as "Error: ...".
    static FileRead ReadFileJson(const std::string& filename, const std::string& baseDir = "");

    // Copies a file that was read and found corrupt (or holding the wrong kind of value) to the first
    // free name beside it, filename + ".bad", ".bad2", ...: a store may then start afresh without the
    // player's bytes being lost. An empty file holds nothing to keep. False when no copy was made;
    // the caller must then leave the file alone.
    static bool KeepBadCopy(const std::string& filename, const std::string& baseDir = "");

    // The full path a file name stands for, by the rule above.
    static std::string PathOf(const std::string& filename, const std::string& baseDir = "");
};

} // namespace Library
