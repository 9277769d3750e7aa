#include <windows.h>

#include "ui/Unit1.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  fw::Application.Initialize();
  fw::Application.SetTitle("Veldrane-数据备份");
  fw::Application.CreateForm(Form1);
  fw::Application.Run();
  return 0;
}
