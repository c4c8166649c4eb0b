/*
 * Checks the Win32-style calls of reg (open, create, close, set, query, enumerate, delete,
 * connect) against the stores beneath them. Each test works on handles, and each expectation pins
 * one return code or out-parameter, which gives the API's contract for rights, buffer sizes, case
 * and closing. The fixture points the local store at a fresh temporary folder before every test,
 * then clears the remote resolver and puts the old folder back afterwards. No test therefore sees
 * keys from another test or from the real local folder.
 */
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <QSysInfo>
#include <QTemporaryDir>

using namespace reg;

namespace {

class RegistryApiTest : public ::testing::Test {
 protected:
  // The old folder is read before it is replaced, so TearDown can restore exactly what was there.
  void SetUp() override {
    previous_ = localFolder();
    setLocalFolder(dir_.path());
  }
  void TearDown() override {
    // The resolver is cleared first because a test may install one that captures its own locals by
    // reference, as the connection test does with its memory store; those locals are gone once the
    // test ends.
    setRemoteResolver(nullptr);
    setLocalFolder(previous_);
  }
  // Opens (creating) a key of the current user with every right.
  HKEY create(const QString& path) {
    // h starts at 0, so a failed create hands 0 to the caller, and callers test for that with
    // ASSERT_NE. The EXPECT_EQ here does not stop the test.
    HKEY h = 0;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
    return h;
  }

 private:
  // Members are destroyed after TearDown has run, so the temporary folder is removed only after
  // the local store has been moved back off it.
  QTemporaryDir dir_;
  QString previous_;
};

TEST_F(RegistryApiTest, HandlesAreOpenedCreatedAndClosed) {
  // 1234 is a non-zero start value, so the next check shows that a failed open clears the
  // out-handle.
  HKEY h = 1234;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Missing", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(h, 0u);
  // A path that starts with a backslash is refused, even for a create.
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "\\Software", 0, KEY_WRITE, &h), ERROR_BAD_PATHNAME);

  HKEY parent = create("Software\\A\\B");  // every missing key on the way
  ASSERT_NE(parent, 0u);
  // Creating three levels at once makes the middle key as well.
  EXPECT_TRUE(localStore().keyExists(HKEY_CURRENT_USER, "Software\\A"));
  HKEY child = 0;
  ASSERT_EQ(RegCreateKeyExA(parent, "C", 0, KEY_ALL_ACCESS, &child), ERROR_SUCCESS);  // relative to the handle
  // The child handle's path is the parent's path plus "C". The all-lowercase lookup also shows
  // that key names ignore case.
  EXPECT_TRUE(localStore().keyExists(HKEY_CURRENT_USER, "software\\a\\b\\c"));
  HKEY again = 0;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\a\\B\\c", 0, KEY_READ, &again), ERROR_SUCCESS);
  // Each open returns its own handle, even for the same key, so closing one handle leaves the
  // others usable.
  EXPECT_NE(again, child);

  EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
  // A handle is gone after its first close. Closing it again, or using it as in the query below,
  // reports an invalid handle.
  EXPECT_EQ(RegCloseKey(child), ERROR_INVALID_HANDLE);
  uint32_t size = 0;
  EXPECT_EQ(RegQueryValueExA(child, "x", nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);  // predefined: closing is harmless
  // A predefined handle value that the API does not accept is refused as invalid, not treated as
  // missing.
  EXPECT_EQ(RegOpenKeyExA(0x80000003u, "", 0, KEY_READ, &h), ERROR_INVALID_HANDLE);
  RegCloseKey(again);
  RegCloseKey(parent);
}

TEST_F(RegistryApiTest, AHandleCanDoOnlyWhatItWasOpenedFor) {
  HKEY full = create("Software\\Rights");
  // The handle with every right is closed at once. What the later handles may do depends only on
  // the rights they are opened with.
  RegCloseKey(full);
  HKEY reader = 0, writer = 0, h = 0;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Rights", 0, KEY_READ, &reader), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Rights", 0, KEY_WRITE, &writer), ERROR_SUCCESS);
  // A read-only handle can neither write values nor create subkeys.
  EXPECT_EQ(RegSetValueExA(reader, "v", REG_SZ, "x"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyExA(reader, "Sub", 0, KEY_READ, &h), ERROR_ACCESS_DENIED);
  // QByteArray("x", 2) takes the terminating NUL, so the stored value is 2 bytes long, as read
  // back below.
  EXPECT_EQ(RegSetValueExA(writer, "v", REG_SZ, QByteArray("x", 2)), ERROR_SUCCESS);
  uint32_t size = 0;
  // A write-only handle can neither query values nor enumerate subkeys.
  EXPECT_EQ(RegQueryValueExA(writer, "v", nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  QString name;
  EXPECT_EQ(RegEnumKeyA(writer, 0, &name, 255), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegQueryValueExA(reader, "v", nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 2u);
  RegCloseKey(reader);
  RegCloseKey(writer);
}

TEST_F(RegistryApiTest, QueryReportsTheSizeAndRefusesTooSmallBuffers) {
  HKEY h = create("Software\\Query");
  // Four bytes are stored: "abc" and its NUL.
  ASSERT_EQ(RegSetValueExA(h, "text", REG_SZ, QByteArray("abc", 4)), ERROR_SUCCESS);
  const struct {
    const char* name;
    bool withData;
    uint32_t buffer;
    LONG result;
    uint32_t size;
  } cases[] = {
      {"text", true, 4, ERROR_SUCCESS, 4},   {"text", true, 255, ERROR_SUCCESS, 4},
      {"text", true, 3, ERROR_MORE_DATA, 4}, {"text", false, 0, ERROR_SUCCESS, 4},
      {"TEXT", true, 4, ERROR_SUCCESS, 4},   {"missing", true, 255, ERROR_FILE_NOT_FOUND, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " buffer " << c.buffer);
    // type starts at 99 so the check below shows it is written even when the buffer is too small.
    // It is left alone only when the value is missing.
    uint32_t type = 99, size = c.buffer;
    QByteArray data;
    // Cases by buffer size: 4 fits exactly, and 255 is more than enough. With 3 the call returns
    // ERROR_MORE_DATA and size becomes the 4 bytes needed. With no data buffer it only reports the
    // size. A missing name leaves size at its old 255.
    EXPECT_EQ(RegQueryValueExA(h, c.name, &type, c.withData ? &data : nullptr, &size), c.result);
    EXPECT_EQ(size, c.size);
    if (c.result == ERROR_SUCCESS && c.withData) {
      EXPECT_EQ(data, QByteArray("abc", 4));
    }
    if (c.result != ERROR_FILE_NOT_FOUND) {
      EXPECT_EQ(type, REG_SZ);
    }
  }
  QByteArray data;
  // Passing a data buffer without a size pointer is refused outright.
  EXPECT_EQ(RegQueryValueExA(h, "text", nullptr, &data, nullptr), ERROR_INVALID_PARAMETER);
  RegCloseKey(h);
}

TEST_F(RegistryApiTest, EnumerationCountsTheNulInNameAndDataBuffers) {
  HKEY h = create("Software\\Enum");
  // Values come back in order of creation: index 0 is the 254-character name, 1 the 255-character
  // name, 2 "big" and 3 "ä".
  ASSERT_EQ(RegSetValueExA(h, QString(254, 'n'), REG_SZ, QByteArray("a", 2)), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(h, QString(255, 'm'), REG_SZ, QByteArray("b", 2)), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(h, "big", REG_BINARY, QByteArray(256, 'x')), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(h, "ä", REG_DWORD, QByteArray("\x07\0\0\0", 4)), ERROR_SUCCESS);

  QString name;
  uint32_t cch = 255, type = 0, size = 255;
  QByteArray data;
  // The name count includes the NUL on input and excludes it on output. 255 holds 254 characters
  // plus NUL, and cch then reads back 254.
  ASSERT_EQ(RegEnumValueA(h, 0, &name, &cch, &type, &data, &size), ERROR_SUCCESS);
  EXPECT_EQ(name, QString(254, 'n'));
  EXPECT_EQ(cch, 254u);
  EXPECT_EQ(size, 2u);
  cch = 255, size = 255;
  EXPECT_EQ(RegEnumValueA(h, 1, &name, &cch, &type, &data, &size), ERROR_MORE_DATA);  // 255 + NUL do not fit
  cch = 256, size = 255;
  EXPECT_EQ(RegEnumValueA(h, 1, &name, &cch, &type, &data, &size), ERROR_SUCCESS);
  cch = 255, size = 255;
  // The 256-byte binary does not fit in 255, and size is set to what the data needs.
  EXPECT_EQ(RegEnumValueA(h, 2, &name, &cch, &type, &data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 256u);  // what the data needs
  cch = 2, size = 4;      // "ä" is two bytes in the code page: with its NUL it needs three
  EXPECT_EQ(RegEnumValueA(h, 3, &name, &cch, &type, &data, &size), ERROR_MORE_DATA);
  cch = 3, size = 4;
  EXPECT_EQ(RegEnumValueA(h, 3, &name, &cch, &type, &data, &size), ERROR_SUCCESS);
  // After success cch is the name's length in code-page bytes without the NUL: 2 for "ä".
  EXPECT_EQ(cch, 2u);
  EXPECT_EQ(type, REG_DWORD);
  // One past the last index ends the enumeration.
  EXPECT_EQ(RegEnumValueA(h, 4, &name, &cch, &type, &data, &size), ERROR_NO_MORE_ITEMS);

  // Subkeys are created in the order b, A, c but listed sorted without regard to case.
  for (const char* k : {"b", "A", "c"}) {
    HKEY sub = 0;
    ASSERT_EQ(RegCreateKeyExA(h, k, 0, KEY_READ, &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
  }
  HKEY sub = 0;
  ASSERT_EQ(RegCreateKeyExA(h, QString(255, 'z'), 0, KEY_READ, &sub), ERROR_SUCCESS);
  RegCloseKey(sub);
  QStringList keys;
  // RegEnumKeyA takes a buffer of 255 including the NUL. The 255-character name needs 256, so the
  // loop stops at index 3 with ERROR_MORE_DATA rather than ERROR_NO_MORE_ITEMS.
  for (uint32_t i = 0; RegEnumKeyA(h, i, &name, 255) == ERROR_SUCCESS; ++i) keys.append(name);
  EXPECT_EQ(keys, (QStringList{"A", "b", "c"}));  // the fourth name needs 256 characters
  EXPECT_EQ(RegEnumKeyA(h, 3, &name, 255), ERROR_MORE_DATA);
  EXPECT_EQ(RegEnumKeyA(h, 4, &name, 255), ERROR_NO_MORE_ITEMS);
  RegCloseKey(h);
}

TEST_F(RegistryApiTest, DeletingKeysAndValues) {
  HKEY h = create("Software\\Del\\Sub");
  RegCloseKey(h);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Del"), ERROR_ACCESS_DENIED);  // it has a subkey
  HKEY sub = 0;
  // This handle is opened before its key is deleted, so it shows how a handle behaves once its key
  // is gone.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Del\\Sub", 0, KEY_ALL_ACCESS, &sub), ERROR_SUCCESS);
  // The path to delete also ignores case.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "software\\del\\sub"), ERROR_SUCCESS);
  // Writing through a handle whose key was deleted fails with ERROR_KEY_DELETED, not with an
  // invalid handle.
  EXPECT_EQ(RegSetValueExA(sub, "v", REG_SZ, QByteArray("x", 2)), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Del"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Del"), ERROR_FILE_NOT_FOUND);
  // An empty path names the hive itself, which cannot be deleted.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
  RegCloseKey(sub);

  h = create("Software\\Values");
  ASSERT_EQ(RegSetValueExA(h, "v", REG_SZ, QByteArray("x", 2)), ERROR_SUCCESS);
  // Value names ignore case on delete. The second delete then finds nothing.
  EXPECT_EQ(RegDeleteValueA(h, "V"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(h, "v"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(h);
}

TEST_F(RegistryApiTest, ConnectingReachesThisComputerOrTheResolversStores) {
  auto remote = makeMemoryStore();
  ASSERT_TRUE(remote->setString(HKEY_CLASSES_ROOT, "Prog.Remote.1\\CLSID", "", "{remote}"));
  // The resolver answers only for "FARAWAY" and returns null for any other computer. It captures
  // remote by reference, which is why it is removed at the end of the test and in TearDown.
  setRemoteResolver([&](const QString& computer) { return computer == "FARAWAY" ? remote.get() : nullptr; });
  ASSERT_TRUE(localStore().setString(HKEY_CLASSES_ROOT, "Prog.Remote.1\\CLSID", "", "{local}"));

  // The real host name must reach the local store, just like an empty name.
  const QString host = QSysInfo::machineHostName();
  const struct {
    QString machine;
    LONG result;
    const char* expected;
  } cases[] = {
      {"", ERROR_SUCCESS, "{local}"},          {QString(QChar(u'\0')), ERROR_SUCCESS, "{local}"},
      {host, ERROR_SUCCESS, "{local}"},        {"\\\\" + host.toUpper() + QChar(u'\0'), ERROR_SUCCESS, "{local}"},
      {"FARAWAY", ERROR_SUCCESS, "{remote}"},  {"\\\\FARAWAY" + QString(QChar(u'\0')), ERROR_SUCCESS, "{remote}"},
      {"Nowhere", ERROR_BAD_NETPATH, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.machine.toStdString());
    // 77 is a non-zero start value, so a failed connect is seen to reset the hive to 0.
    HKEY hive = 77;
    ASSERT_EQ(RegConnectRegistryA(c.machine, HKEY_CLASSES_ROOT, &hive), c.result);
    if (c.result != ERROR_SUCCESS) {
      EXPECT_EQ(hive, 0u);
      continue;
    }
    HKEY key = 0;
    // Subkeys are opened relative to the connected hive handle, with a lowercase path.
    ASSERT_EQ(RegOpenKeyExA(hive, "prog.remote.1\\clsid", 0, KEY_READ, &key), ERROR_SUCCESS);
    QByteArray data;
    uint32_t size = 255;
    ASSERT_EQ(RegQueryValueExA(key, "", nullptr, &data, &size), ERROR_SUCCESS);
    // The string read back carries its terminating NUL.
    EXPECT_EQ(data, QByteArray(c.expected) + QByteArray(1, '\0'));
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A connected hive is a handle of its own and is closed like any other.
    EXPECT_EQ(RegCloseKey(hive), ERROR_SUCCESS);
  }
  HKEY hive = 0;
  // Connecting requires one of the predefined hives, even for this computer.
  EXPECT_EQ(RegConnectRegistryA("", 0x1234, &hive), ERROR_INVALID_HANDLE);
  setRemoteResolver(nullptr);
  // Without a resolver, no remote name can be reached.
  EXPECT_EQ(RegConnectRegistryA("FARAWAY", HKEY_CLASSES_ROOT, &hive), ERROR_BAD_NETPATH);
}

}  // namespace
