// Pasting a list of item IDs, one a line, into a multi-line text box whose KeyPress handler looks at
// every key (as a key filter does): 10,000 and 50,000 IDs. Each character goes through KeyPress
// and is applied as typing does; the view is told once. With the headless backend (the model's
// share), and with the Qt backend offscreen (Ctrl+V sent to the editor: the model, the editor's
// document and its layout and paint).
//
// Baselines, in the same program: the same characters each passed to a key filter by reference and
// appended to a string; for the Qt figures, that string then put into a bare editor of the same
// size, laid out and painted.
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/QtEventLoop.h"
#include "platform/ui/Form.h"
#include "platform/ui/Headless.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <functional>
#include <memory>

namespace {

// n item IDs, each followed by CR LF.
QString itemIds(int n) {
  QString text;
  text.reserve(static_cast<qsizetype>(n) * 14);
  for (int i = 1; i <= n; ++i) text += QStringLiteral("Big.Tag%1\r\n").arg(i, 5, 10, QLatin1Char('0'));
  return text;
}

// A window with a multi-line text box whose key filter lets every key through.
class PasteForm : public ui::Form {
 public:
  PasteForm() : Form(QStringLiteral("frmPaste")) {
    setCaption(QStringLiteral("Paste"));
    Move(0, 0, 9000, 6600);
    txtIds.Move(120, 120, 8500, 6000);
    txtIds.setMultiLine(true);
    txtIds.setScrollBars(ui::vbVertical);
    txtIds.KeyPress = [this](int& KeyAscii) {
      if (KeyAscii == 0) ++refused;
    };
  }
  ui::TextBox txtIds{this, QStringLiteral("txtIds")};
  int refused = 0;
};

// The bare work: every character passed to a key filter and appended, CR LF as one Enter, which
// appends lineBreak.
QString filterAndAppend(const QString& pasted, const std::function<void(int&)>& filter, QStringView lineBreak) {
  QString out;
  for (qsizetype i = 0; i < pasted.size(); ++i) {
    int ka = pasted[i].unicode();
    if (ka == '\r' && i + 1 < pasted.size() && pasted[i + 1] == QLatin1Char('\n')) ++i;
    filter(ka);
    if (ka == '\r')
      out += lineBreak;
    else if (ka != 0)
      out += QChar(static_cast<char16_t>(ka));
  }
  return out;
}

void finish(benchmark::State& state, const QString& pasted, int ids) {
  state.SetItemsProcessed(state.iterations() * ids);
  state.counters["chars"] = static_cast<double>(pasted.size());
}

void BM_PasteHeadless(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto previousLoop = rt::EventLoop::install(std::make_unique<rt::VirtualEventLoop>());
  ui::Headless::install();
  const QString pasted = itemIds(n);
  {
    PasteForm form;
    form.Show();
    for (auto _ : state) {
      state.PauseTiming();
      form.txtIds.setText(QString());
      state.ResumeTiming();
      form.txtIds.userPaste(pasted);
    }
    if (form.txtIds.Text() != pasted) state.SkipWithError("the pasted text differs");
    form.unload();
  }
  ui::Backend::install(nullptr);
  rt::EventLoop::install(std::move(previousLoop));
  finish(state, pasted, n);
}
BENCHMARK(BM_PasteHeadless)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_PasteHeadless_Baseline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const QString pasted = itemIds(n);
  int refused = 0;
  const std::function<void(int&)> filter = [&refused](int& KeyAscii) {
    if (KeyAscii == 0) ++refused;
  };
  for (auto _ : state) benchmark::DoNotOptimize(filterAndAppend(pasted, filter, u"\r\n"));
  benchmark::DoNotOptimize(refused);
  finish(state, pasted, n);
}
BENCHMARK(BM_PasteHeadless_Baseline)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Ctrl+V into the editor, then what the event loop runs next (layout and paint).
void BM_PasteQt(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto previousLoop = rt::EventLoop::install(std::make_unique<rt::QtEventLoop>());
  ui::qt::QtBackend& backend = ui::qt::QtBackend::install();
  const QString pasted = itemIds(n);
  {
    PasteForm form;
    form.Show();
    QCoreApplication::processEvents();
    QWidget* editor = backend.widget(form.txtIds);
    if (!qobject_cast<QPlainTextEdit*>(editor)) state.SkipWithError("the text box has no editor");
    ui::Clipboard::SetText(pasted);
    for (auto _ : state) {
      if (!editor) break;
      state.PauseTiming();
      form.txtIds.setText(QString());
      QCoreApplication::processEvents();
      state.ResumeTiming();
      QKeyEvent ctrlV(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
      QApplication::sendEvent(editor, &ctrlV);
      backend.flush();
      QCoreApplication::processEvents();
    }
    if (form.txtIds.Text() != pasted) state.SkipWithError("the pasted text differs");
    form.unload();
  }
  ui::Backend::install(nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  rt::EventLoop::install(std::move(previousLoop));
  finish(state, pasted, n);
}
BENCHMARK(BM_PasteQt)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_PasteQt_Baseline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const QString pasted = itemIds(n);
  int refused = 0;
  const std::function<void(int&)> filter = [&refused](int& KeyAscii) {
    if (KeyAscii == 0) ++refused;
  };
  QPlainTextEdit editor;
  editor.resize(8500 / ui::qt::twipsPerPixel(), 6000 / ui::qt::twipsPerPixel());
  editor.show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    state.PauseTiming();
    editor.clear();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    editor.setPlainText(filterAndAppend(pasted, filter, u"\n"));
    QCoreApplication::processEvents();
  }
  benchmark::DoNotOptimize(refused);
  finish(state, pasted, n);
}
BENCHMARK(BM_PasteQt_Baseline)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
