#pragma once

// The application object: the window that stands for the program on the taskbar, the main form,
// the message loop and the default error handling.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/forms_win.h"
#include "base/handles_win.h"
#include "framework/window_win.h"

namespace fw {

class TApplication : public TComponent, public TWindow, private TFormOwner {
 public:
  TApplication();
  ~TApplication() override;

  void Initialize();
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);

  // Creates a form from its description; the first one becomes the main form. A description
  // that cannot be read ends the program, with an error message, before anything is shown.
  template <class T>
  void CreateForm(T*& reference) {
    T* form = new T(this);
    reference = form;
    AdoptForm(form);
  }

  // Shows the main form in the start-up show mode and runs the message loop until Terminate, or
  // until the session ends (the main form is handed the WM_ENDSESSION first).
  void Run();
  void Terminate() override;
  // Restores the minimised application window, then makes the window the operator works in (an
  // open message, else the main form) the foreground window.
  void BringToFront();

  // Handle(): zero-size, captioned with the title, owner of the main form.
  // The program's icon at the system's large (SM_CXICON) and small (SM_CXSMICON) size.
  HICON Icon() const override { return icon_.Get(); }
  HICON SmallIcon() const override { return smallIcon_.Get(); }
  TForm* MainForm() const { return mainForm_; }

  // The default error handling: an error box titled with the application title.
  void ShowException(const std::string& message) override;

 private:
  // What the forms get of the application.
  HWND OwnerWindow() const override { return Handle(); }
  bool IsMainForm(const TForm& form) const override { return mainForm_ == &form; }

  void AdoptForm(TForm* form);
  void ShowMainForm();
  void FocusActiveWindow();
  void OnSize(WPARAM kind);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  base::UniqueIcon icon_;
  base::UniqueIcon smallIcon_;
  std::string title_;
  TForm* mainForm_ = nullptr;
  bool minimized_ = false;
  std::vector<std::unique_ptr<TForm>> forms_;
};

extern TApplication Application;

}  // namespace fw
