// Deleting an owner of many sibling components: a plain owner, and a form whose
// buttons are both owned by it and placed on it, as a description makes them.

#include <benchmark/benchmark.h>

#include "Form.h"
#include "StdCtrls.h"

namespace {

void DeleteOwnerOfComponents(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    auto* Owner = new TComponent(nullptr, "TComponent");
    for (int64_t I = 0; I < State.range(0); ++I) new TComponent(Owner, "TComponent");
    State.ResumeTiming();
    delete Owner;
  }
}
BENCHMARK(DeleteOwnerOfComponents)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

void DeleteFormWithButtons(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    auto* Form = new TForm(nullptr);
    for (int64_t I = 0; I < State.range(0); ++I) (new TButton(Form))->SetParent(Form);
    State.ResumeTiming();
    delete Form;
  }
}
BENCHMARK(DeleteFormWithButtons)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
