/*
 * Tests RegistryHandler's static reads, writes and listings against a local store kept under a
 * temporary folder. For another computer, the store comes from a resolver that hands out an
 * in-memory store. Each test points the local folder at its own temporary directory and clears the
 * last error, so values and notes don't leak between tests; TearDown restores the earlier folder
 * and drops the resolver. Failures never throw to the caller. Each one leaves a number, a
 * description and the source method in LastError, and the cases check these next to the returned
 * value.
 */
#include "core/RegistryHandler.h"
#include "platform/registry/ProgramKey.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

using namespace reg;

namespace {

// The settings path that most cases read and write.
const QString Path = reg::programKey(u"Settings");
// A folder path of 300 characters, as Linux allows.
const QString LongFolder = "/home/user/" + QString(289, QChar(u'd'));

class RegistryHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The earlier folder is kept so TearDown can restore it. Without that, later tests would go on
    // using a directory that QTemporaryDir deletes.
    previous_ = localFolder();
    setLocalFolder(dir_.path());
    // The last error is shared by all calls, so a note from an earlier test would otherwise show
    // here.
    RegistryHandler::ClearLastError();
  }
  void TearDown() override {
    // Drops any resolver a test installed, because a resolver may capture that test's locals by
    // reference.
    setRemoteResolver(nullptr);
    setLocalFolder(previous_);
  }
  static int32_t lastNumber() {
    const auto e = RegistryHandler::LastError();
    // Returns 0 when no error is noted, so a case can expect 0 for success.
    return e ? e->Number : 0;
  }
  static Store& local() { return localStore(); }

 private:
  QTemporaryDir dir_;
  QString previous_;
};

TEST_F(RegistryHandlerTest, ReadingATextNotesWhyItIsEmpty) {
  ASSERT_TRUE(local().setString(HKEY_CURRENT_USER, Path, "Left", "120"));
  ASSERT_TRUE(local().setString(HKEY_CURRENT_USER, Path, "Empty", ""));
  // Fits and Wide take 254 bytes, while TooLong and TooWide take 255 and 256. This puts them on
  // both sides of a size limit, and every one of them is expected to read back whole.
  ASSERT_TRUE(local().setString(HKEY_CURRENT_USER, Path, "Fits", QString(254, 'a')));
  ASSERT_TRUE(local().setString(HKEY_CURRENT_USER, Path, "TooLong", QString(255, 'a')));
  ASSERT_TRUE(local().setString(HKEY_CURRENT_USER, Path, "Wide", QString(127, QChar(u'ü'))));  // 254 bytes
  ASSERT_TRUE(local().setString(HKEY_CURRENT_USER, Path, "TooWide", QString(128, QChar(u'ü'))));
  // Folder holds a 300-character path, longer than any of the texts above.
  ASSERT_TRUE(local().setString(HKEY_CURRENT_USER, Path, "Folder", LongFolder));
  // note is the expected LastError number: 1001 when the value is missing and 1002 when the key
  // cannot be opened. The lower-case path and the upper-case name show that lookups ignore case.
  const struct {
    QString path, name, expected;
    int32_t note;
    const char* description;
  } cases[] = {
      {Path, "Left", "120", 0, nullptr},
      {Path.toLower(), "LEFT", "120", 0, nullptr},
      {Path, "Empty", "", 0, nullptr},
      {Path, "Fits", QString(254, 'a'), 0, nullptr},
      {Path, "Wide", QString(127, QChar(u'ü')), 0, nullptr},
      {Path, "TooLong", QString(255, 'a'), 0, nullptr},  // beyond the first buffer: read whole
      {Path, "TooWide", QString(128, QChar(u'ü')), 0, nullptr},
      {Path, "Folder", LongFolder, 0, nullptr},
      {Path, "Missing", "", 1001, "RegQueryValueEx failed!"},
      {"SOFTWARE\\Nowhere", "Left", "", 1002, "RegOpenKeyEx failed!"},
  };
  // Each case clears the note first, so any note seen belongs to that case alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    RegistryHandler::ClearLastError();
    EXPECT_EQ(RegistryHandler::GetRegString(HKEY_CURRENT_USER, c.path, c.name), c.expected);
    EXPECT_EQ(lastNumber(), c.note);
    if (c.note) {
      EXPECT_EQ(RegistryHandler::LastError()->Description, c.description);
      EXPECT_EQ(RegistryHandler::LastError()->Source, "GetRegString");
    }
  }
  // A hive given as a signed number reaches the same hive as HKEY_CURRENT_USER. The other hive
  // number has nothing written under it, so its text is empty.
  EXPECT_EQ(RegistryHandler::GetRegString(int32_t(0x80000001), Path, "Left"), "120");  // the program's signed hive
  EXPECT_EQ(RegistryHandler::GetRegString(0x80000005u, Path, "Left"), "");
}

TEST_F(RegistryHandlerTest, TheDefaultIsWrittenWhenTheTextIsEmpty) {
  ASSERT_TRUE(local().setString(HKEY_CURRENT_USER, Path, "Set", "kept"));
  ASSERT_TRUE(local().setString(HKEY_CURRENT_USER, Path, "Empty", ""));
  ASSERT_TRUE(local().setString(HKEY_CURRENT_USER, Path, "Folder", LongFolder));
  // def is written and returned when the stored text is empty or missing, while an existing
  // non-empty text wins and stays. The last case shows that missing keys along the path are
  // created.
  const struct {
    QString path, name, def, expected;
  } cases[] = {
      {Path, "Set", "other", "kept"},
      {Path, "Empty", "7", "7"},
      {Path, "Folder", "/tmp", LongFolder},  // the user's setting stays
      {Path, "Missing", "1", "1"},
      {Path, "MissingNoDefault", "", ""},
      {"SOFTWARE\\New\\Deep\\Key", "Top", "25", "25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(RegistryHandler::GetRegStringDefault(HKEY_CURRENT_USER, c.path, c.name, c.def), c.expected);
    EXPECT_EQ(local().string(HKEY_CURRENT_USER, c.path, c.name), c.expected);  // the value exists now
  }
  // Leaving out the default behaves like an empty default.
  EXPECT_EQ(RegistryHandler::GetRegStringDefault(HKEY_CURRENT_USER, Path, "Omitted"), "");
  EXPECT_EQ(local().string(HKEY_CURRENT_USER, Path, "Omitted"), "");
}

TEST_F(RegistryHandlerTest, WritingCreatesTheWholePath) {
  // None of A, B or C exists beforehand; the single write creates them all.
  RegistryHandler::SetRegString(HKEY_CURRENT_USER, "SOFTWARE\\A\\B\\C", "Name", "text");
  RegistryHandler::SetRegDWord(HKEY_LOCAL_MACHINE, "SOFTWARE\\D\\E", "Level", 0x12345678);
  EXPECT_EQ(lastNumber(), 0);
  const std::optional<Value> text = local().value(HKEY_CURRENT_USER, "SOFTWARE\\A\\B\\C", "Name");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->type, REG_SZ);
  EXPECT_EQ(text->data, QByteArray("text", 5));  // with its NUL
  EXPECT_EQ(local().dword(HKEY_LOCAL_MACHINE, "SOFTWARE\\D\\E", "Level"), 0x12345678u);
  EXPECT_EQ(RegistryHandler::GetRegDWord(HKEY_LOCAL_MACHINE, "SOFTWARE\\D\\E", "Level"), 0x12345678);
  // A negative number is stored as its 32-bit pattern and read back as the same signed value.
  RegistryHandler::SetRegDWord(HKEY_LOCAL_MACHINE, "SOFTWARE\\D\\E", "Negative", -2);
  EXPECT_EQ(RegistryHandler::GetRegDWord(HKEY_LOCAL_MACHINE, "SOFTWARE\\D\\E", "Negative"), -2);
}

TEST_F(RegistryHandlerTest, ReadingANumberNotesWhyItIsZero) {
  ASSERT_TRUE(local().setDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\S", "State", 0x12345678));
  ASSERT_TRUE(local().setString(HKEY_LOCAL_MACHINE, "SOFTWARE\\S", "Text", "a long text"));
  // Only a 32-bit value reads as a number. 1001 marks a value that is missing or doesn't fit, and
  // 1002 marks a key that can't be opened; each of these returns 0.
  const struct {
    QString path, name;
    int32_t expected, note;
  } cases[] = {
      {"SOFTWARE\\S", "State", 0x12345678, 0},
      {"SOFTWARE\\S", "Missing", 0, 1001},
      {"SOFTWARE\\S", "Text", 0, 1001},  // needs more than 4 bytes
      {"SOFTWARE\\Missing", "State", 0, 1002},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    RegistryHandler::ClearLastError();
    EXPECT_EQ(RegistryHandler::GetRegDWord(HKEY_LOCAL_MACHINE, c.path, c.name), c.expected);
    EXPECT_EQ(lastNumber(), c.note);
  }
}

TEST_F(RegistryHandlerTest, AFailedWriteIsNotedAndNeverReachesTheCaller) {
  setLocalFolder("/dev/null/registry");  // cannot be created
  RegistryHandler::SetRegString(HKEY_CURRENT_USER, Path, "Left", "1");
  // 1003 marks a key that could not be created, apart from the 1001 and 1002 of the reads.
  EXPECT_EQ(lastNumber(), 1003);
  EXPECT_EQ(RegistryHandler::LastError()->Description, "RegCreateKeyEx failed!");
  EXPECT_EQ(RegistryHandler::LastError()->Source, "SetRegString");
  RegistryHandler::SetRegDWord(HKEY_CURRENT_USER, Path, "Left", 1);
  EXPECT_EQ(RegistryHandler::LastError()->Source, "SetRegDWord");
  // The default cannot be written either, but it is still returned.
  EXPECT_EQ(RegistryHandler::GetRegStringDefault(HKEY_CURRENT_USER, Path, "Left", "9"), "9");
}

// A key as the registry view of a server finds it: a class identifier as default value, a text
// value A holding x and a 32-bit value B holding 7.
struct ValuesCase {
  const char* title;
  // Fills the key in the order the values should be enumerated.
  std::function<void(Store&)> fill;
  // nullopt in both means the listing returned nothing; otherwise names and data line up by
  // position.
  std::optional<QStringList> names, data;
};

TEST_F(RegistryHandlerTest, ListingValues) {
  const QString key = "Prog.ID.1\\CLSID";
  const QByteArray big(300, 'b');
  // For the default value, the names list gets its data and the data list gets (Standard). A named
  // value gives its name and its data, with numbers as signed decimals.
  const ValuesCase cases[] = {
      {"default value first",
       [&](Store& s) {
         s.setString(HKEY_CLASSES_ROOT, key, "", "{1234}");
         s.setString(HKEY_CLASSES_ROOT, key, "A", "x");
         s.setDword(HKEY_CLASSES_ROOT, key, "B", 7);
       },
       QStringList{"{1234}", "A", "B"}, QStringList{"(Standard)", "x", "7"}},
      {"default value second: the first value is missed, the default listed again",
       [&](Store& s) {
         s.setString(HKEY_CLASSES_ROOT, key, "A", "x");
         s.setString(HKEY_CLASSES_ROOT, key, "", "{1234}");
         s.setDword(HKEY_CLASSES_ROOT, key, "B", 7);
       },
       QStringList{"{1234}", "", "B"}, QStringList{"(Standard)", "{1234}", "7"}},
      {"only named values",
       [&](Store& s) {
         s.setString(HKEY_CLASSES_ROOT, key, "A", "x");
         s.setDword(HKEY_CLASSES_ROOT, key, "B", 7);
       },
       QStringList{"A", "B"}, QStringList{"x", "7"}},
      {"blanks, negative numbers and other types",
       [&](Store& s) {
         // Names are trimmed on both sides but text data only on the left, so "  d  " lists as "d
         // ". The binary and expandable types list as 0.
         s.setString(HKEY_CLASSES_ROOT, key, "  N  ", "  d  ");
         // All bits set lists as -1, the signed reading.
         s.setDword(HKEY_CLASSES_ROOT, key, "M", 0xFFFFFFFF);
         s.setValue(HKEY_CLASSES_ROOT, key, {"Bin", REG_BINARY, "\x01\x02"});
         s.setValue(HKEY_CLASSES_ROOT, key, {"Exp", REG_EXPAND_SZ, QByteArray("%X%", 4)});
       },
       QStringList{"N", "M", "Bin", "Exp"}, QStringList{"d  ", "-1", "0", "0"}},
      {"data of more than 255 bytes ends the listing",
       [&](Store& s) {
         s.setString(HKEY_CLASSES_ROOT, key, "A", "x");
         // Listing stops at this value, so C after it is never reached, and no error is noted.
         s.setValue(HKEY_CLASSES_ROOT, key, {"Big", REG_BINARY, big});
         s.setString(HKEY_CLASSES_ROOT, key, "C", "z");
       },
       QStringList{"A"}, QStringList{"x"}},
      {"254 bytes of text and its NUL still fit",
       [&](Store& s) { s.setString(HKEY_CLASSES_ROOT, key, "A", QString(254, 't')); }, QStringList{"A"},
       QStringList{QString(254, 't')}},
      {"a name of 255 characters ends the listing",
       [&](Store& s) {
         s.setString(HKEY_CLASSES_ROOT, key, "A", "x");
         // A 255-character name does not fit, so the listing keeps only A.
         s.setString(HKEY_CLASSES_ROOT, key, QString(255, 'n'), "y");
       },
       QStringList{"A"}, QStringList{"x"}},
      {"a default value too long to read",
       [&](Store& s) {
         // When the default value can't be read, the whole listing comes back empty, not just the
         // default.
         s.setValue(HKEY_CLASSES_ROOT, key, {"", REG_SZ, big});
         s.setString(HKEY_CLASSES_ROOT, key, "A", "x");
       },
       std::nullopt, std::nullopt},
      {"no values", [&](Store& s) { s.createKey(HKEY_CLASSES_ROOT, key); }, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Deleting the parent each time gives each case a fresh key.
    local().deleteKey(HKEY_CLASSES_ROOT, "Prog.ID.1");
    c.fill(local());
    RegistryHandler::ClearLastError();
    // data starts with a stale entry, so every case checks that the call replaces it, even with
    // nullopt.
    std::optional<QStringList> data = QStringList{"stale"};
    EXPECT_EQ(RegistryHandler::GetRegValues(HKEY_CLASSES_ROOT, key, data, ""), c.names);
    EXPECT_EQ(data, c.data);
    // None of these outcomes, even the empty ones, leaves a note.
    EXPECT_EQ(lastNumber(), 0);
  }
}

TEST_F(RegistryHandlerTest, ListingFailsForAMissingKeyOrAnUnreachableComputer) {
  std::optional<QStringList> data = QStringList{"stale"};
  // A missing key is noted here as 1001 with RegOpenKeyEx, while GetRegString gave 1002 for the
  // same failure: the numbers differ by method.
  EXPECT_EQ(RegistryHandler::GetRegValues(HKEY_CLASSES_ROOT, "Missing", data, ""), std::nullopt);
  EXPECT_EQ(data, std::nullopt);
  EXPECT_EQ(lastNumber(), 1001);
  EXPECT_EQ(RegistryHandler::LastError()->Description, "RegOpenKeyEx failed!");
  // GetRegKeys notes the failure under its own name.
  EXPECT_EQ(RegistryHandler::GetRegKeys(HKEY_CLASSES_ROOT, "Missing", ""), std::nullopt);
  EXPECT_EQ(RegistryHandler::LastError()->Source, "GetRegKeys");

  ASSERT_TRUE(local().setString(HKEY_CLASSES_ROOT, "Here\\Sub", "A", "x"));
  data = QStringList{"stale"};
  // A named computer that can't be reached fails with 1002, even though the key exists locally.
  EXPECT_EQ(RegistryHandler::GetRegValues(HKEY_CLASSES_ROOT, "Here\\Sub", data, "Unknown"), std::nullopt);
  EXPECT_EQ(data, std::nullopt);
  EXPECT_EQ(lastNumber(), 1002);
  EXPECT_EQ(RegistryHandler::LastError()->Description, "RegConnectRegistry failed!");
  // Cleared so the 1002 below comes from GetRegKeys alone.
  RegistryHandler::ClearLastError();
  EXPECT_EQ(RegistryHandler::GetRegKeys(HKEY_CLASSES_ROOT, "Here", "Unknown"), std::nullopt);
  EXPECT_EQ(lastNumber(), 1002);
}

TEST_F(RegistryHandlerTest, ListingSubkeysHereAndOnAnotherComputer) {
  ASSERT_TRUE(local().createKey(HKEY_CLASSES_ROOT, "Prog.ID.1\\CLSID"));
  ASSERT_TRUE(local().createKey(HKEY_CLASSES_ROOT, "Prog.ID.1\\ Spaced Name "));
  ASSERT_TRUE(local().createKey(HKEY_CLASSES_ROOT, "Prog.ID.1\\" + QString(255, 'z')));  // does not fit
  // Blanks in key names are kept, unlike in value names, and the 255-character name is left out
  // without a note.
  EXPECT_EQ(RegistryHandler::GetRegKeys(HKEY_CLASSES_ROOT, "Prog.ID.1", ""), (QStringList{" Spaced Name ", "CLSID"}));
  EXPECT_EQ(RegistryHandler::GetRegKeys(HKEY_CLASSES_ROOT, "Prog.ID.1\\CLSID", ""), std::nullopt);  // no subkeys
  EXPECT_EQ(lastNumber(), 0);

  auto remote = makeMemoryStore();
  remote->setString(HKEY_CLASSES_ROOT, "Remote.Server.1\\CLSID", "", "{abcd}");
  remote->createKey(HKEY_CLASSES_ROOT, "Remote.Server.1\\CurVer");
  // The resolver maps a computer name to a store; here only far, in any case, finds one.
  setRemoteResolver(
      [&](const QString& name) { return name.compare("far", Qt::CaseInsensitive) == 0 ? remote.get() : nullptr; });
  // FAR matches far, since the name is compared ignoring case.
  EXPECT_EQ(RegistryHandler::GetRegKeys(HKEY_CLASSES_ROOT, "Remote.Server.1", "FAR"), (QStringList{"CLSID", "CurVer"}));
  std::optional<QStringList> data;
  // Two leading backslashes before the computer name are accepted too.
  EXPECT_EQ(RegistryHandler::GetRegValues(HKEY_CLASSES_ROOT, "Remote.Server.1\\CLSID", data, "\\\\far"),
            QStringList{"{abcd}"});
  EXPECT_EQ(data, QStringList{"(Standard)"});
  // The remote store has no Prog.ID.1, so the listing on far doesn't fall back to the local store.
  EXPECT_EQ(RegistryHandler::GetRegKeys(HKEY_CLASSES_ROOT, "Prog.ID.1", "far"), std::nullopt);  // not there
}

}  // namespace
