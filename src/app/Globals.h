#pragma once

// The program-wide state and the helpers every window uses.

#include "store/DataStore.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace app {

// The one data component object; every window puts a fresh one here on load.
extern std::unique_ptr<::DataStore> DataStore;
// The one row-set slot for what a DataStore read returns.
extern RowSetPtr SharedRowSet;
extern QString OwnerName;
extern QString OwnerCityLine;
extern QString ErrorProcName;

// Puts a fresh DataStore instance into the shared slot, releasing the old one.
void NewDataStore();
void CloseSharedRowSet();
void TrimAllTextFields(QWidget *window);
// Waits until more than `seconds` whole-second boundaries have passed, letting
// the interface run meanwhile; returns true.
bool Pause(int seconds);
// Ends the process at once; does not return.
[[noreturn]] void ShutDown();
// Tests replace how the process ends (ShutDown must still not return: the
// replacement throws or exits).
void setProcessExit(std::function<void(int)> exitFn);

} // namespace app
