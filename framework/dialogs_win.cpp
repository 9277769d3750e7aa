#include "framework/dialogs_win.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/application_win.h"
#include "base/handles_win.h"
#include "framework/ui_font_win.h"

namespace fw {

namespace {

const int kTextId = 1000;

// The texts and the font are set when the dialog starts, so the template only needs the window
// classes and the styles. In a buffer of its own size: the message's template has two items.
class DialogTemplate {
 public:
  static const WORD kMaxItems = 2;

  DialogTemplate(DWORD style, WORD itemCount) {
    Align();
    DLGTEMPLATE dialog = {};
    dialog.style = style;
    dialog.cdit = itemCount < kMaxItems ? itemCount : kMaxItems;
    Append(&dialog, sizeof(dialog));
    Word(0);  // no menu
    Word(0);  // the standard dialog class
    Word(0);  // no title
  }
  void Item(DWORD style, WORD id, WORD classAtom) {
    if (items_ == kMaxItems) return;
    ++items_;
    Align();
    DLGITEMTEMPLATE item = {};
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.cx = 10;
    item.cy = 10;
    item.id = id;
    Append(&item, sizeof(item));
    Word(0xFFFF);
    Word(classAtom);
    Word(0);  // no text
    Word(0);  // no creation data
  }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_); }

 private:
  // The header and each item, in WORDs, with the WORD that may align the next to a DWORD.
  static const size_t kHeaderWords = (sizeof(DLGTEMPLATE) + 1) / sizeof(WORD) + 3 + 1;
  static const size_t kItemWords = (sizeof(DLGITEMTEMPLATE) + 1) / sizeof(WORD) + 4 + 1;

  // Copied as bytes: read as WORDs, the structure's DWORD fields would be read through another
  // type, and the optimiser may then drop the stores that set them (the styles were lost so).
  void Append(const void* data, size_t size) {
    std::memcpy(words_ + size_, data, size);
    size_ += size / sizeof(WORD);
  }
  void Word(WORD w) { words_[size_++] = w; }
  void Align() {
    if (size_ % 2) Word(0);
  }
  alignas(DWORD) WORD words_[kHeaderWords + kMaxItems * kItemWords] = {};
  size_t size_ = 0;
  WORD items_ = 0;
};

struct MessageDialog {
  const std::string* text;
  // Set where the system's ANSI code page is not 936: the caption and text in UTF-16.
  bool wide;
  std::vector<wchar_t> wideCaption;  // NUL-terminated
  std::vector<wchar_t> wideText;
  HFONT font;
  std::vector<HWND> disabled;  // the program's windows, given back their input on closing
};

BOOL CALLBACK DisableWindow(HWND hwnd, LPARAM lParam) {
  auto* dialog = reinterpret_cast<MessageDialog*>(lParam);
  if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
    EnableWindow(hwnd, FALSE);
    dialog->disabled.push_back(hwnd);
  }
  return TRUE;
}

// Sized to the text with the form font, in the proportions of the usual message box: each line
// of the text on a line of its own, wrapped at a word only where it is wider than a message box
// ever grows (five eighths of the screen), as the static control wraps it.
void LayOut(HWND dialog, const MessageDialog& message) {
  HWND text = GetDlgItem(dialog, kTextId);
  HWND button = GetDlgItem(dialog, IDOK);
  SendMessageA(text, WM_SETFONT, reinterpret_cast<WPARAM>(message.font), FALSE);
  SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(message.font), FALSE);
  if (message.wide) {
    SetWindowTextW(dialog, message.wideCaption.data());
    SetWindowTextW(text, message.wideText.data());
    SetWindowTextW(button, L"OK");
  } else {
    SetWindowTextA(dialog, Application.Title().c_str());
    SetWindowTextA(text, message.text->c_str());
    SetWindowTextA(button, "OK");
  }

  base::WindowDC windowDC(dialog);
  HDC dc = windowDC.Get();
  HGDIOBJ oldFont = SelectObject(dc, message.font);
  SIZE alphabet = {};
  GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &alphabet);
  const int unitX = (alphabet.cx / 26 + 1) / 2;
  const int unitY = alphabet.cy;
  RECT textRect = {0, 0, GetSystemMetrics(SM_CXSCREEN) * 5 / 8, 0};
  const UINT format = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
  if (message.wide) {
    DrawTextW(dc, message.wideText.data(), -1, &textRect, format);
  } else {
    DrawTextA(dc, message.text->c_str(), -1, &textRect, format);
  }
  SelectObject(dc, oldFont);

  const int horzMargin = MulDiv(8, unitX, 4);
  const int vertMargin = MulDiv(8, unitY, 8);
  const int spacing = MulDiv(10, unitY, 8);
  const int buttonWidth = MulDiv(50, unitX, 4);
  const int buttonHeight = MulDiv(14, unitY, 8);
  const int textWidth = textRect.right - textRect.left;
  const int textHeight = textRect.bottom - textRect.top;
  const int clientWidth = std::max(textWidth, buttonWidth) + 2 * horzMargin;
  const int clientHeight = vertMargin + textHeight + spacing + buttonHeight + vertMargin;

  MoveWindow(text, horzMargin, vertMargin, textWidth, textHeight, FALSE);
  MoveWindow(button, (clientWidth - buttonWidth) / 2, vertMargin + textHeight + spacing, buttonWidth, buttonHeight,
             FALSE);
  RECT frame = {0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE)));
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK MessageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    LayOut(dialog, *reinterpret_cast<MessageDialog*>(lParam));
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    // Give the windows back their input before this one goes, so the activation returns to them.
    auto* state = reinterpret_cast<MessageDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    for (HWND hwnd : state->disabled) EnableWindow(hwnd, TRUE);
    state->disabled.clear();
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  return FALSE;
}

const UINT kChineseCodePage = 936;

// Code page 936 to UTF-16, NUL-terminated; false where a byte is no 936 character or the system
// has no table for it.
bool FromChinese(const std::string& text, std::vector<wchar_t>* wide) {
  const int n = MultiByteToWideChar(kChineseCodePage, MB_ERR_INVALID_CHARS, text.c_str(), -1, nullptr, 0);
  if (n <= 0) return false;
  wide->assign(static_cast<size_t>(n), L'\0');
  return MultiByteToWideChar(kChineseCodePage, MB_ERR_INVALID_CHARS, text.c_str(), -1, wide->data(), n) == n;
}

}  // namespace

void ShowMessage(const std::string& text) {
  DialogTemplate dialogTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 2);
  dialogTemplate.Item(SS_LEFT | SS_NOPREFIX, kTextId, 0x0082);               // STATIC
  dialogTemplate.Item(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, 0x0080);  // BUTTON

  // The form's font at the screen's DPI; a message shown before there is a form (at start-up)
  // scales the same design height itself.
  TForm* form = Application.MainForm();
  const int height = form ? form->Scale(-11) : MulDiv(-11, GetDeviceCaps(base::WindowDC(nullptr).Get(), LOGPIXELSY), 96);
  MessageDialog message{&text, false, {}, {}, nullptr, {}};
  // The texts are code page 936: where the system shows another through the A functions, they
  // go through the W ones, converted here; without the system's 936 table, as everywhere else.
  message.wide = GetACP() != kChineseCodePage && FromChinese(Application.Title(), &message.wideCaption) &&
                 FromChinese(text, &message.wideText);
  // The Chinese character set, as the system's default is where the code page is 936.
  base::UniqueFont font = CreateUiFont("MS Sans Serif", height, message.wide ? GB2312_CHARSET : DEFAULT_CHARSET);
  message.font = font.Get();
  EnumThreadWindows(GetCurrentThreadId(), &DisableWindow, reinterpret_cast<LPARAM>(&message));
  if (message.wide) {
    DialogBoxIndirectParamW(GetModuleHandleA(nullptr), dialogTemplate.Get(), Application.Handle(), &MessageDialogProc,
                            reinterpret_cast<LPARAM>(&message));
  } else {
    DialogBoxIndirectParamA(GetModuleHandleA(nullptr), dialogTemplate.Get(), Application.Handle(), &MessageDialogProc,
                            reinterpret_cast<LPARAM>(&message));
  }
  for (HWND hwnd : message.disabled) EnableWindow(hwnd, TRUE);
}

void ShowWideMessage(const wchar_t* caption, const wchar_t* text) {
  MessageBoxW(Application.Handle(), text, caption, MB_OK | MB_ICONWARNING);
}

}  // namespace fw
