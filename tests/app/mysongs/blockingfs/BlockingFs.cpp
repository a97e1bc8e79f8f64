// tambrel-test-blockingfs MOUNTPOINT SONG: mounts three read-only copies of SONG whose reads behave
// as a network share that hangs would: "song.mp3" always answers, "stuck.mp3" never answers a read,
// and "late.mp3" answers the reads of its first opening and none after. A read held back is
// answered with an I/O error once the file system is asked to end (SIGTERM), so nothing stays stuck.
#define FUSE_USE_VERSION 31
#include <fuse.h>
#include <fuse_lowlevel.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<char> gSong;
std::atomic<int> gLateOpens{0};
const char* const kNames[] = {"song.mp3", "stuck.mp3", "late.mp3"};

bool known(const char* path)
{
    for (const char* name : kNames)
        if (path[0] == '/' && std::strcmp(path + 1, name) == 0)
            return true;
    return false;
}

int holdUntilTheEnd()
{
    fuse_session* session = fuse_get_session(fuse_get_context()->fuse);
    while (!fuse_session_exited(session))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return -EIO;
}

int getattr(const char* path, struct stat* st, fuse_file_info*)
{
    std::memset(st, 0, sizeof *st);
    if (std::strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (!known(path))
        return -ENOENT;
    st->st_mode = S_IFREG | 0444;
    st->st_nlink = 1;
    st->st_size = static_cast<off_t>(gSong.size());
    return 0;
}

int readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    if (std::strcmp(path, "/") != 0)
        return -ENOENT;
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags(0));
    for (const char* name : kNames)
        fill(buffer, name, nullptr, 0, fuse_fill_dir_flags(0));
    return 0;
}

int open(const char* path, fuse_file_info* fi)
{
    if (!known(path))
        return -ENOENT;
    if ((fi->flags & O_ACCMODE) != O_RDONLY)
        return -EACCES;
    // Every read comes here: the kernel's cache would answer the second opening of "late.mp3".
    fi->direct_io = 1;
    fi->fh = std::strcmp(path, "/late.mp3") == 0 ? static_cast<uint64_t>(++gLateOpens) : 0;
    return 0;
}

int read(const char* path, char* into, size_t size, off_t offset, fuse_file_info* fi)
{
    if (std::strcmp(path, "/stuck.mp3") == 0 || (std::strcmp(path, "/late.mp3") == 0 && fi->fh > 1))
        return holdUntilTheEnd();
    if (offset < 0 || static_cast<size_t>(offset) >= gSong.size())
        return 0;
    const size_t n = std::min(size, gSong.size() - static_cast<size_t>(offset));
    std::memcpy(into, gSong.data() + offset, n);
    return static_cast<int>(n);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tambrel-test-blockingfs MOUNTPOINT SONG\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    gSong.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (gSong.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    fuse_operations ops{};
    ops.getattr = getattr;
    ops.readdir = readdir;
    ops.open = open;
    ops.read = read;
    // In the foreground, many threads (a held read takes one), read-only.
    char* args[] = {argv[0], const_cast<char*>("-f"), const_cast<char*>("-o"),
                    const_cast<char*>("ro,max_threads=16"), argv[1]};
    return fuse_main(5, args, &ops, nullptr);
}
