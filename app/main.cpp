#include "Application.h"
#include "Unit1.h"

int main() try {
  Application.Initialize();
  Application.CreateForm<TForm1>(Form1);
  Application.Run();
  return 0;
} catch (const std::exception& E) {
  Application.ShowFatalException(E);
  return 1;
}
