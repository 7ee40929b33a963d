/*
 * Checks shared memory segments that belong to a creator and are open to their owner only.
 * CSecuredSharedMemory creates the segment together with a backing file in its base folder, which
 * is therefore set before Create; a plain CSharedMemory then opens the segment by name. Failures
 * show as a null view, and GetStatus tells the step that failed. Modes are read from the system as
 * well as from the object.
 */
#include "foundation/CSecuredSharedMemory.h"
#include "common/TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Segment names are visible system-wide, so the process id keeps parallel runs apart and the
// counter keeps calls apart: the same hint used twice still gives two names.
QString uniqueName(const char* hint)
{
    static int n = 0;
    return QStringLiteral("qvtest-%1-%2-%3").arg(QLatin1String(hint)).arg(::getpid()).arg(++n);
}

// Keeps the permission bits and drops the file type. If stat fails the result is -1, which cannot
// pass for 0600.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

} // namespace

TEST(SecuredSharedMemory, SegmentAndBackingFileAreOwnerOnly)
{
    const mode_t old = ::umask(0); // even a permissive umask gives nothing away
    CSecuredSharedMemory mem;
    mem.SetBaseFolder(qv::test::freshFolder(QStringLiteral("shm")) + QStringLiteral("/a/b"));
    const QString name = uniqueName("mode");
    void* view = mem.Create(QStringLiteral("channel.dat"), name, 4096);
    ::umask(old);
    // The umask is restored before this check, because a failing ASSERT leaves the test at once
    // and the process would keep a umask of 0.
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(mem.GetStatus(), CSharedMemory::Success);

    struct stat st {};
    ASSERT_EQ(::fstat(mem.GetMappingHandle(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(modeOf(QStringLiteral("/dev/shm") + QString::fromUtf8(CSharedMemory::SegmentName(name))), 0600u);
    // The base folder did not exist: its tree was created for the backing file.
    EXPECT_EQ(mem.GetFilePath(), mem.GetBaseFolder() + QStringLiteral("/channel.dat"));
    EXPECT_EQ(modeOf(mem.GetFilePath()), 0600u);

    ASSERT_TRUE(mem.ReadSecurity());
    EXPECT_EQ(mem.GetDescriptor().mode, 0600u);
}

TEST(SecuredSharedMemory, SecurityIsReappliedToASegmentLeftOpenToOthers)
{
    const QString name = uniqueName("reapply");
    const QByteArray sys = CSharedMemory::SegmentName(name);
    // O_EXCL makes sure the segment is new and made here. The umask may trim the 0666 given to
    // shm_open, hence the fchmod after it.
    const int fd = ::shm_open(sys.constData(), O_RDWR | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    ::fchmod(fd, 0666);
    CSecuredSharedMemory mem;
    mem.SetBaseFolder(qv::test::freshFolder(QStringLiteral("shm")));
    ASSERT_NE(mem.Create(QStringLiteral("f"), name, 128), nullptr);
    struct stat st {};
    // fd still refers to the segment opened above, so seeing 0600 through it proves that Create
    // took over that segment and tightened it.
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ::close(fd);
    ::shm_unlink(sys.constData());
}

TEST(SecuredSharedMemory, CreateTruncatesAnExistingBackingFile)
{
    const QString folder = qv::test::freshFolder(QStringLiteral("shm"));
    ASSERT_TRUE(qv::test::writeFile(folder + QStringLiteral("/old.dat"), QByteArray(10000, 'x')));
    CSecuredSharedMemory mem;
    mem.SetBaseFolder(folder);
    ASSERT_NE(mem.Create(QStringLiteral("old.dat"), uniqueName("trunc"), 64), nullptr);
    // The file drops from 10000 bytes to 0, not to 64: the shared bytes live in the segment, not
    // in this file.
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/old.dat")).size(), 0);
}

TEST(SecuredSharedMemory, OpenSharesTheCreatorsMemory)
{
    const QString name = uniqueName("share");
    CSecuredSharedMemory creator;
    creator.SetBaseFolder(qv::test::freshFolder(QStringLiteral("shm")));
    char* w = static_cast<char*>(creator.Create(QStringLiteral("f"), name, 256));
    ASSERT_NE(w, nullptr);
    std::strcpy(w, "hello");

    CSharedMemory reader;
    const char* r = static_cast<const char*>(reader.Open(name, 256));
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r, "hello");

    // Asking for more than the segment holds is refused instead of faulting later.
    CSharedMemory greedy;
    // 1 << 20 asks for 1048576 bytes of a segment created with 256.
    EXPECT_EQ(greedy.Open(name, 1 << 20), nullptr);
    EXPECT_EQ(greedy.GetStatus(), CSharedMemory::View);

    // Opening twice on one object is refused.
    EXPECT_EQ(reader.Open(name, 256), nullptr);
    EXPECT_EQ(reader.GetStatus(), CSharedMemory::Refused);
}

TEST(SecuredSharedMemory, OpenOfAnUnknownNameStopsAtTheMapping)
{
    CSharedMemory mem;
    EXPECT_EQ(mem.Open(uniqueName("none"), 16), nullptr);
    EXPECT_EQ(mem.GetStatus(), CSharedMemory::Mapping);
}

TEST(SecuredSharedMemory, SecondCreateIsRefusedAndLeavesTheFirstAlone)
{
    CSecuredSharedMemory mem;
    mem.SetBaseFolder(qv::test::freshFolder(QStringLiteral("shm")));
    char* first = static_cast<char*>(mem.Create(QStringLiteral("f"), uniqueName("twice"), 64));
    ASSERT_NE(first, nullptr);
    first[0] = 'A';
    EXPECT_EQ(mem.Create(QStringLiteral("g"), uniqueName("twice"), 64), nullptr);
    EXPECT_EQ(mem.GetStatus(), CSharedMemory::Refused);
    // The refused call must leave the earlier mapping in place, since callers still hold this
    // pointer.
    EXPECT_EQ(mem.GetView(), first);
    EXPECT_EQ(first[0], 'A');
}

TEST(SecuredSharedMemory, CloseRemovesTheCreatorsSegment)
{
    const QString name = uniqueName("close");
    {
        // The inner scope ends the creator's life; its destructor is what removes the segment,
        // with no explicit Close.
        CSecuredSharedMemory mem;
        mem.SetBaseFolder(qv::test::freshFolder(QStringLiteral("shm")));
        ASSERT_NE(mem.Create(QStringLiteral("f"), name, 64), nullptr);
    }
    CSharedMemory again;
    EXPECT_EQ(again.Open(name, 64), nullptr);
}

TEST(SecuredSharedMemory, DescriptorIsBuiltOnce)
{
    CSecuredSharedMemory mem;
    // 0 is the good result here, also for the repeated call, whereas the 0 from ApplySecurity
    // below means failure.
    EXPECT_EQ(mem.BuildSharedDescriptor(), 0);
    EXPECT_TRUE(mem.IsBuilt());
    EXPECT_EQ(mem.BuildSharedDescriptor(), 0);
    EXPECT_EQ(mem.GetDescriptor().mode, 0600u);
    mem.FreeDescriptor();
    EXPECT_FALSE(mem.IsBuilt());
    EXPECT_FALSE(mem.HasDescriptor());
    // Applying without an object fails quietly.
    EXPECT_EQ(mem.ApplySecurity(), 0);
}
