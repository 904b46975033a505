// A backend that hands every call to another one: the base of the tests' backends that watch or
// change what the headless driver does at a keyboard read.
#pragma once

#include "console/backend.h"
#include "console/play_report.h"

namespace morbane {

class ForwardingBackend : public Backend {
 public:
  explicit ForwardingBackend(Backend& inner) : inner_(inner) {}

  void GatherInput(InputSink& sink, bool wait) override { inner_.GatherInput(sink, wait); }
  void SpendTime(double ms, InputSink& sink) override { inner_.SpendTime(ms, sink); }
  double SecondsOfDay() override { return inner_.SecondsOfDay(); }
  void Bell() override { inner_.Bell(); }
  void ProgramEnded(int status) override { inner_.ProgramEnded(status); }
  Advisor* StageAdvisor() override { return inner_.StageAdvisor(); }
  void Reported(const PlayReport& report) override { inner_.Reported(report); }

 protected:
  Backend& inner_;
};

}  // namespace morbane
