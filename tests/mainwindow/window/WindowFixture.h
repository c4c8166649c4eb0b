// The fixture of the main window's tests: the program tests' shared set-up
// (tests/support/ProgramFixture.h), a small simulated world, and the program started as the
// executable starts it (splash window, main window).
#pragma once

#include "core/Globals.h"
#include "core/Main.h"
#include "core/MainWindowHooks.h"
#include "core/RegistryHandler.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/World.h"
#include "platform/registry/ProgramKey.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/ErrorKit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Headless.h"
#include "platform/ui/UserDriver.h"
#include "program/Program.h"
#include "tests/support/Form1Probe.h"
#include "tests/support/ProgramFixture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace windowtest {

inline QString programKey(const char* subkey) { return reg::programKey(QLatin1String(subkey)); }

// Two local servers, one of the maker's (its ProgID holds "Velmora") and one of another maker.
inline QByteArray smallWorld() {
  return QByteArrayLiteral(R"({
  "local": {"servers": [
    {"progId": "Velmora.OPC.Sim.1", "da": 2},
    {"progId": "Acme.DA.1", "da": 2}
  ]}
})");
}

inline QByteArray emptyWorld() { return QByteArrayLiteral(R"({"local": {"servers": []}})"); }

class WindowTest : public programtest::ProgramTest {
 protected:
  // Installs the world, writes registry values beforehand, and starts the program.
  void start(const QByteArray& world = smallWorld(), const QString& commandLine = QString()) {
    installWorld(world);
    Program::Start(commandLine);
    loop->drain();
  }

  static void setValue(const char* subkey, const QString& name, const QString& data) {
    RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, programKey(subkey), name, data);
  }
  static QString value(const char* subkey, const QString& name) {
    std::optional<QString> v = reg::localStore().string(reg::HKEY_CURRENT_USER, programKey(subkey), name);
    return v ? *v : QStringLiteral("<missing>");
  }
  // The value names of a key, in order; nullopt when the key does not exist.
  static std::optional<QStringList> valueNames(const char* subkey) {
    if (!reg::localStore().keyExists(reg::HKEY_CURRENT_USER, programKey(subkey))) return std::nullopt;
    QStringList names;
    for (const reg::Value& v : reg::localStore().values(reg::HKEY_CURRENT_USER, programKey(subkey))) names << v.name;
    return names;
  }

  Form1& form() { return *forms::Form1; }
  ui::ButtonRef button(int index) { return form().DadOdeToolbar.Buttons().Item(index); }
  static QString text(int n) { return lang::LanguageResources::Text(n); }
  static QString message(int n) { return lang::LanguageResources::MessageText(n); }

  void closeWindow() {
    driver.close(QStringLiteral("Form1"));
    loop->drain();
  }
};

}  // namespace windowtest
