// What the main window's generator cycle needs of the value-generator dialog, a window of a folder
// above this one: the dialog implements this interface, and the program gives the cycle its
// reference (program/Program.cpp), so that this folder does not depend on the dialogs'.
#pragma once

#include <QString>

namespace mainwindow {

class GeneratorServices {
 public:
  // True while the generator runs: its start button is disabled and its stop button enabled.
  virtual bool GeneratorRunning() const = 0;
  // Shows the value the generator writes next, and the outcome of a write.
  virtual void ShowGeneratedValue(const QString& value) = 0;
  virtual void ShowGeneratorStatus(const QString& status) = 0;

 protected:
  GeneratorServices() = default;
  GeneratorServices(const GeneratorServices&) = default;
  GeneratorServices& operator=(const GeneratorServices&) = default;
  ~GeneratorServices() = default;
};

// The program's value generator when it is loaded, else nullptr (it is not loaded by asking).
GeneratorServices* loadedGenerator();

}  // namespace mainwindow
