/*
 * Wraps SQLite's default VFS in one that can be told to fail writes as a full disk would. Open
 * puts a small wrapper in front of the real file object; SQLite calls the wrapper's method table,
 * and each method passes the call on to the real file. The switch, the sync count, the base
 * pointer and the VFS structure are shared by the whole process, so this state serves one
 * FullDiskVfs at a time.
 */
#include "engine/store/FullDiskVfs.h"

#include <sqlite3.h>

#include <atomic>

namespace rt {

namespace {

// Atomic, so that one thread may flip it while another is inside SQLite.
std::atomic<bool> full{false};
std::atomic<int> syncs{0};
sqlite3_vfs* base = nullptr;
// Static because SQLite keeps the pointer it is given at registration and does not copy the
// structure.
sqlite3_vfs vfs;

// The front part of the block SQLite allocates for each open file. The base VFS's own file object
// follows it in the same block, and `real` points there.
struct File {
    sqlite3_file file;  // first: SQLite sees this
    sqlite3_file* real;
};
// Rounded up to a multiple of 8 so that the real file object starts aligned. With 8-byte pointers
// the struct takes 16 bytes and the offset stays 16; a size of 20 would give 24.
constexpr int kRealOffset = int((sizeof(File) + 7) & ~size_t(7));

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); }
// The switch is read at each write, so the disk can fill up in the middle of a transaction. A
// write inside the file's present length fails too, not just one that would lengthen it.
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    if (full) return SQLITE_FULL;
    return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 s) { return Real(f)->pMethods->xTruncate(Real(f), s); }
int Sync(sqlite3_file* f, int fl) {
    // Counted before the call goes on, so a sync that fails is counted as well.
    ++syncs;
    return Real(f)->pMethods->xSync(Real(f), fl);
}
int FileSize(sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); }
int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int CheckReservedLock(sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); }
int FileControl(sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int i, int sz, int extend, void volatile** p) {
    // Growing the index takes disk space; mapping what is there does not.
    if (full && extend) return SQLITE_IOERR_SHMSIZE;
    return Real(f)->pMethods->xShmMap(Real(f), i, sz, extend, p);
}
int ShmLock(sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); }
int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); }
int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

// The wrapper's method table at the real file's version: SQLite calls no method past the
// version it is told, so the later ones are left out below it.
constexpr sqlite3_io_methods MethodsAt(int version) {
    // The entries go by position and must keep the field order of sqlite3_io_methods. The six
    // nulls stand for the four shared-memory methods and the two fetch methods filled in below.
    sqlite3_io_methods m = {version,
                            Close,
                            Read,
                            Write,
                            Truncate,
                            Sync,
                            FileSize,
                            Lock,
                            Unlock,
                            CheckReservedLock,
                            FileControl,
                            SectorSize,
                            DeviceCharacteristics,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr};
    if (version >= 2) {
        m.xShmMap = ShmMap;
        m.xShmLock = ShmLock;
        m.xShmBarrier = ShmBarrier;
        m.xShmUnmap = ShmUnmap;
    }
    if (version >= 3) {
        m.xFetch = Fetch;
        m.xUnfetch = Unfetch;
    }
    return m;
}
// One fixed table for each version, since an open file points at its table until it is closed.
const sqlite3_io_methods kMethods1 = MethodsAt(1);
const sqlite3_io_methods kMethods2 = MethodsAt(2);
const sqlite3_io_methods kMethods3 = MethodsAt(3);

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kRealOffset);
    // Cleared first, so that a null after the base's xOpen means it set no methods.
    file->real->pMethods = nullptr;
    const int rc = base->xOpen(base, name, file->real, flags, outFlags);
    const sqlite3_io_methods* m = file->real->pMethods;
    // SQLite calls xClose on a file whose pMethods is set, even after a failed open, so null must
    // stay null here. A version above 3 gets kMethods3, the newest table there is.
    f->pMethods = !m ? nullptr : m->iVersion >= 3 ? &kMethods3 : m->iVersion == 2 ? &kMethods2 : &kMethods1;
    return rc;
}
// The calls from here down concern the VFS and no open file. They pass `base` as the first
// argument, because the base expects its own structure and not the wrapper's.
int Delete(sqlite3_vfs*, const char* n, int s) { return base->xDelete(base, n, s); }
int Access(sqlite3_vfs*, const char* n, int fl, int* r) { return base->xAccess(base, n, fl, r); }
int FullPathname(sqlite3_vfs*, const char* n, int sz, char* out) { return base->xFullPathname(base, n, sz, out); }
void* DlOpen(sqlite3_vfs*, const char* n) { return base->xDlOpen(base, n); }
void DlError(sqlite3_vfs*, int n, char* m) { base->xDlError(base, n, m); }
void (*DlSym(sqlite3_vfs*, void* h, const char* s))(void) { return base->xDlSym(base, h, s); }
void DlClose(sqlite3_vfs*, void* h) { base->xDlClose(base, h); }
int Randomness(sqlite3_vfs*, int n, char* out) { return base->xRandomness(base, n, out); }
int Sleep(sqlite3_vfs*, int us) { return base->xSleep(base, us); }
int CurrentTime(sqlite3_vfs*, double* t) { return base->xCurrentTime(base, t); }
int GetLastError(sqlite3_vfs*, int n, char* m) { return base->xGetLastError(base, n, m); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return base->xCurrentTimeInt64(base, t); }

}  // namespace

FullDiskVfs::FullDiskVfs() {
    full = false;
    syncs = 0;
    // Must run before the wrapper is registered: after that the default is the wrapper, and each
    // call would forward to itself without end.
    base = sqlite3_vfs_find(nullptr);
    if (!base) return;
    vfs = sqlite3_vfs{};
    vfs.iVersion = 2;
    // SQLite allocates this many bytes for a file: the wrapper's part and then the base's.
    vfs.szOsFile = kRealOffset + base->szOsFile;
    vfs.mxPathname = base->mxPathname;
    vfs.zName = "full-disk";
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    vfs.xAccess = Access;
    vfs.xFullPathname = FullPathname;
    vfs.xDlOpen = DlOpen;
    vfs.xDlError = DlError;
    vfs.xDlSym = DlSym;
    vfs.xDlClose = DlClose;
    vfs.xRandomness = Randomness;
    vfs.xSleep = Sleep;
    vfs.xCurrentTime = CurrentTime;
    vfs.xGetLastError = GetLastError;
    vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    // The 1 makes it the default, so connections opened without naming a VFS go through it.
    ok_ = sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
}

FullDiskVfs::~FullDiskVfs() {
    // Switched off first, so that a connection still open can write again.
    full = false;
    if (ok_) sqlite3_vfs_unregister(&vfs);
}

void FullDiskVfs::SetFull(bool on) { full = on; }

int FullDiskVfs::Syncs() { return syncs; }

}  // namespace rt
