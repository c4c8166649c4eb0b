// What the shared windows of this folder need of the main window, which lives in a layer above:
// the main window installs these hooks once (when it loads) and they stay for the whole run.
// A hook must not load the main window when it is not loaded (test isLoaded() first). An empty
// hook means there is no main window: the callers then act as if no server were connected.
#pragma once

#include <functional>
#include <memory>

namespace opc {
class OPCServer;
}

namespace MainWindowHooks {

// Form1.ReturnMyOPCServer: the connected server, or nothing.
inline std::function<std::shared_ptr<opc::OPCServer>()> ReturnMyOPCServer;

// Sets Form1.AutoReloadCanceled to True: the reason box's button stops the wait for a lost server.
inline std::function<void()> CancelAutoReload;

// Stops Form1.Timer4, which keeps the splash window in front while the main window loads: the
// main procedure calls it once the main window is up.
inline std::function<void()> StopSplashTimer;

}  // namespace MainWindowHooks
