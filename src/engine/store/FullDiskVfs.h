#pragma once
// A seam for tests of a full disk: while a FullDiskVfs lives it is SQLite's default VFS and
// hands every call to the one before it, except that once SetFull(true) is called, writes fail
// with SQLITE_FULL and the shared-memory index of a WAL cannot grow, as on a disk with no
// space left. It also counts the syncs the files opened through it ask for. Stores opened while
// it lives use it.
namespace rt {

class FullDiskVfs {
public:
    FullDiskVfs();
    ~FullDiskVfs();
    FullDiskVfs(const FullDiskVfs&) = delete;
    FullDiskVfs& operator=(const FullDiskVfs&) = delete;

    bool ok() const { return ok_; }
    static void SetFull(bool full);
    // How many syncs files asked for since it was made.
    static int Syncs();

private:
    bool ok_ = false;
};

}  // namespace rt
