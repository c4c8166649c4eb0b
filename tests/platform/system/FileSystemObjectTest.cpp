/*
 * Tests the file-system object against a real temporary folder. Each test gets a fresh
 * QTemporaryDir, and SetUp points TMPDIR at it so that the temporary special folder and
 * CreateTempFile land there. TearDown puts TMPDIR back as it was, and unsets it when it had not
 * been set. The tests cover temp-file creation, the special-folder lookup and its fallback,
 * CopyFile's overwrite flag, and DeleteFile, each with the run-time error number expected on
 * failure.
 */
#include "platform/runtime/RuntimeError.h"
#include "platform/system/FileSystemObject.h"
#include "tests/support/AccessRights.h"
#include "tests/support/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

using testsupport::errorOf;

// The temporary folder of every test is a fresh folder of its own.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A temp folder that could not be made would send the files the test creates elsewhere, so the
    // test stops here.
    ASSERT_TRUE(folder_.isValid());
    // qgetenv gives a null array for an unset variable, which lets TearDown tell an unset variable
    // from one set to an empty value.
    saved_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(folder_.path()));
  }
  void TearDown() override {
    if (saved_.isNull()) {
      qunsetenv("TMPDIR");
    } else {
      qputenv("TMPDIR", saved_);
    }
  }

  QString path(const QString& name) const { return folder_.filePath(name); }

  static void write(const QString& file, const QByteArray& content) {
    QFile f(file);
    // An ASSERT inside a void helper ends only this helper, not the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  static QByteArray read(const QString& file) {
    QFile f(file);
    // A marker instead of an empty array, so that a file that cannot be opened does not compare
    // equal to an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
  }

  QTemporaryDir folder_;
  QByteArray saved_;
  sys::FileSystemObject fso_;
};

TEST_F(FileSystemTest, TempFilesAreNewPrivateFilesInTheTemporaryFolder) {
  // With umask 0 nothing masks the mode, so the 0600 check passes only if CreateTempFile sets the
  // mode itself.
  const mode_t oldMask = ::umask(0);  // an open umask must not widen the mode
  QSet<QString> seen;
  for (int i = 0; i < 20; ++i) {
    const QString file = fso_.CreateTempFile();
    EXPECT_FALSE(seen.contains(file));
    seen.insert(file);
    const QFileInfo info(file);
    EXPECT_EQ(info.absolutePath(), QDir(fso_.GetSpecialFolder(sys::TemporaryFolder)).absolutePath());
    EXPECT_TRUE(info.fileName().endsWith(QLatin1String(".tmp")));
    EXPECT_EQ(info.size(), 0);
    struct stat st {};
    // lstat, not stat, so that a symbolic link is seen as one and fails the regular-file check.
    ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The mask 07777 keeps the setuid, setgid and sticky bits in the comparison, so exactly owner
    // read and write must be set.
    EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(0600));
    EXPECT_EQ(st.st_uid, ::getuid());
  }
  ::umask(oldMask);
}

TEST_F(FileSystemTest, OnlyTheTemporaryFolderIsASpecialFolder) {
  EXPECT_EQ(fso_.GetSpecialFolder(sys::TemporaryFolder), QDir::cleanPath(folder_.path()));
  EXPECT_EQ(errorOf([&] { fso_.GetSpecialFolder(0); }), rt::err::InvalidProcedureCall);
}

TEST_F(FileSystemTest, AMissingTmpdirFallsBackToAnExistingFolder) {
  // TMPDIR now names a folder inside the fixture folder that does not exist.
  qputenv("TMPDIR", QFile::encodeName(path(QStringLiteral("missing"))));
  const QString folder = fso_.GetSpecialFolder(sys::TemporaryFolder);
  EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
  EXPECT_NE(folder, QStringLiteral("/"));
  const QString file = fso_.CreateTempFile();
  EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(folder).absolutePath());
  // The fallback folder may lie outside the fixture folder that QTemporaryDir removes, so the test
  // removes its own file.
  fso_.DeleteFile(file);
}

TEST_F(FileSystemTest, ATempFileInAFolderWithoutWriteAccessIsRefused) {
  const testsupport::AccessRightsBind bind;
  // The owner may list and enter the folder but not create files in it.
  QFile::setPermissions(folder_.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(errorOf([&] { fso_.CreateTempFile(); }), rt::err::PermissionDenied);
  QFile::setPermissions(folder_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(FileSystemTest, CopyReplacesOnlyWhenAllowedAndReportsFailures) {
  const QString source = path(QStringLiteral("source.opp"));
  const QString target = path(QStringLiteral("target.opp"));
  write(source, "[Server]\r\nName=x\r\n");

  // The false flag forbids replacing, but the target does not exist yet, so the copy goes through.
  fso_.CopyFile(source, target, false);
  EXPECT_EQ(read(target), read(source));

  write(target, "old");
  // With an existing target and the flag false, the copy fails with error 58 and leaves the old
  // content.
  EXPECT_EQ(errorOf([&] { fso_.CopyFile(source, target, false); }), 58);
  EXPECT_EQ(read(target), QByteArray("old"));
  // The flag's default allows replacing.
  fso_.CopyFile(source, target);
  EXPECT_EQ(read(target), read(source));

  EXPECT_EQ(errorOf([&] { fso_.CopyFile(path(QStringLiteral("none")), target); }), rt::err::FileNotFound);
  EXPECT_EQ(errorOf([&] { fso_.CopyFile(source, path(QStringLiteral("no/such/folder/x.opp"))); }),
            rt::err::PathNotFound);
  // No copy, failed or successful, changes the source.
  EXPECT_EQ(read(source), QByteArray("[Server]\r\nName=x\r\n"));
}

TEST_F(FileSystemTest, CopyIntoAFolderWithoutWriteAccessIsRefused) {
  const testsupport::AccessRightsBind bind;
  const QString source = path(QStringLiteral("source.opp"));
  write(source, "data");
  const QString locked = path(QStringLiteral("locked"));
  ASSERT_TRUE(QDir().mkdir(locked));
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // The target folder exists but cannot take new files, which gives PermissionDenied rather than
  // PathNotFound.
  EXPECT_EQ(errorOf([&] { fso_.CopyFile(source, locked + QStringLiteral("/x.opp")); }), rt::err::PermissionDenied);
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(FileSystemTest, DeleteRemovesAFileAndReportsAMissingOne) {
  const QString file = fso_.CreateTempFile();
  EXPECT_TRUE(fso_.FileExists(file));
  fso_.DeleteFile(file);
  EXPECT_FALSE(fso_.FileExists(file));
  // A second delete finds nothing and reports FileNotFound.
  EXPECT_EQ(errorOf([&] { fso_.DeleteFile(file); }), rt::err::FileNotFound);
  // A folder does not count as a file for FileExists or for DeleteFile, and DeleteFile leaves it
  // in place.
  EXPECT_FALSE(fso_.FileExists(folder_.path()));
  EXPECT_EQ(errorOf([&] { fso_.DeleteFile(folder_.path()); }), rt::err::FileNotFound);
  EXPECT_TRUE(QFileInfo(folder_.path()).isDir());
}

}  // namespace
