// Writing values from the write dialog, with the headless window backend: one synchronous write
// of one hexadecimal text to 10,000 selected items (collect the selected rows, convert the text
// for each row, one SyncWrite, rewrite each row's cells), beside a bare loop that only converts
// the 10,000 texts to their decimal values.
#include "core/Global.h"
#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "dialogs/WriteValue.h"
#include "mainwindow/ItmWrite.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/opc/World.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/ErrorKit.h"
#include "platform/runtime/EventLoop.h"
#include "platform/ui/Backend.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/Headless.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>
#include <vector>

// The benchmark's access to the main window's connected objects.
class Form1Probe {
 public:
  static void connect(Form1& f, const std::shared_ptr<opc::OPCServer>& server) {
    f.MyOpcServer = server;
    f.MyOPCGroups = server->OPCGroups();
  }
};

namespace {

constexpr int Items = 10000;
const QString HexText = QStringLiteral("W#16#002A");

// The program with its main window showing a group of Items writable int16 items, all selected,
// and the write dialog open (modeless) in hexadecimal notation.
class Program {
 public:
  Program() {
    reg::setLocalFolder(dir_.filePath(QStringLiteral("registry")));
    qputenv("VINDLE_DATA_DIR", dir_.filePath(QStringLiteral("data")).toUtf8());
    rt::kit::reset();
    lang::LanguageResources::setLanguage(lang::Language::English);
    rt::EventLoop::install(std::make_unique<rt::VirtualEventLoop>());
    ui::Headless::install();
    opc::World::install(opc::World::fromJson(QStringLiteral(R"({"local": {"servers": [{"progId": "Bench.Sim.1",
        "space": {"branches": [{"name": "Big", "generate": {"leaves": %1, "leafName": "Tag{00000}",
          "leaf": {"type": "I2", "kind": "memory", "value": 1}}}]}}]}})")
                                                 .arg(Items)
                                                 .toUtf8()));
    Form1& form = *forms::Form1;
    form.Show();
    drain();
    server_ = opc::OPCServer::create();
    server_->Connect(QStringLiteral("Bench.Sim.1"));
    Form1Probe::connect(form, server_);
    GroupList = std::make_shared<RecordList<CGroup>>();

    std::shared_ptr<opc::OPCGroup> opcGroup = server_->OPCGroups()->Add(QStringLiteral("Bench"));
    opcGroup->setIsActive(false);
    opc::Array<QString> ids(Items);
    opc::Array<int32_t> clients(Items), handles, errors;
    for (int i = 1; i <= Items; ++i) {
      ids(i) = QStringLiteral("Big.Tag%1").arg(i, 5, 10, QLatin1Char('0'));
      clients(i) = i;
    }
    opcGroup->OPCItems()->AddItems(Items, ids, clients, handles, errors);
    auto g = std::make_shared<CGroup>();
    g->setName(opcGroup->Name());
    g->setSrvHdl(opcGroup->ServerHandle());
    g->setDisp(opcGroup);
    for (int i = 1; i <= Items; ++i) {
      g->AddItem(ids(i), true, i, handles(i), 0, opcGroup->OPCItems()->GetOPCItem(handles(i)), 0, rt::VT_I2, rt::VT_I2,
                 0, QStringLiteral("RW"), QString(), QString(), g->Name(), 0);
    }
    GroupList->Add(g);
    CurrentGroup = g;
    form.SetMyOPCGroup(opcGroup);
    form.AddItemToListBox();
    form.DadOdeGrid.GridSetSelection(1, 2, Items, 2);

    WriteValue& dialog = *forms::WriteValue;
    dialog.Show(ui::vbModeless);
    dialog.WriteVal.setText(QStringLiteral("42"));
    dialog.Format[1].setValue(true);  // converts the box's text to HexText
    drain();
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  ~Program() {
    ui::FormRefBase::resetAll();
    CurrentGroup.reset();
    GroupList.reset();
    server_.reset();
    opc::World::reset();
    MainWindowHooks::ReturnMyOPCServer = nullptr;
    MainWindowHooks::CancelAutoReload = nullptr;
    ui::Backend::install(nullptr);
  }

 private:
  static void drain() { static_cast<rt::VirtualEventLoop&>(rt::EventLoop::instance()).drain(); }

  QTemporaryDir dir_;
  std::shared_ptr<opc::OPCServer> server_;
};

Program& program() {
  static Program p;
  return p;
}

void BM_WriteSelectedItems(benchmark::State& state) {
  program();
  WriteValue& dialog = *forms::WriteValue;
  if (dialog.WriteVal.Text() != HexText) state.SkipWithError("the dialog does not show the hexadecimal text");
  for (auto _ : state) dialog.WriteSub();
  state.SetItemsProcessed(state.iterations() * Items);
}
BENCHMARK(BM_WriteSelectedItems)->Unit(benchmark::kMillisecond);

// Baseline: the same text converted to its decimal value for every item, and kept.
void BM_WriteSelectedItems_Baseline(benchmark::State& state) {
  std::vector<QString> values(Items);
  for (auto _ : state) {
    for (QString& value : values) value = Global::Hex2Dez(HexText, rt::VT_I2);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * Items);
}
BENCHMARK(BM_WriteSelectedItems_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
