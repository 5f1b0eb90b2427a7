// The whole settings record a session keeps and a setup file holds: the
// learning parameters, the random test's sizes, the display switches and the
// import state. An operation takes the part it reads.
#pragma once

#include "store/display_switches.h"
#include "store/experiment_settings.h"
#include "store/import_state.h"
#include "store/learning_settings.h"

namespace velk {

/// The parts keep their field names, so `settings.DELTA` reads as before.
struct Settings : LearningSettings, ExperimentSettings, DisplaySwitches, ImportState {
  LearningSettings& learning() { return *this; }
  const LearningSettings& learning() const { return *this; }
  ExperimentSettings& experiment() { return *this; }
  const ExperimentSettings& experiment() const { return *this; }
  ImportState& imports() { return *this; }
  const ImportState& imports() const { return *this; }
};

/// `to` takes every part of `from` but the display switches, which stay the
/// session's (a merged job plan's settings, say).
inline void AdoptAllButDisplay(Settings& to, const Settings& from) {
  to.learning() = from.learning();
  to.experiment() = from.experiment();
  to.imports() = from.imports();
}

}  // namespace velk
