// A screen reader's view of the installer's window from another process, through Active
// Accessibility as NVDA, JAWS and Narrator read a window: the client object that the window
// hands out for WM_GETOBJECT, its children, their roles, names, values, states, default
// actions and places; the button pressed as a screen reader presses it; and the WinEvents
// that tell a screen reader what changed. Built for both architectures, so that a 32-bit and
// a 64-bit reader read the 32-bit program.
//   msaa_client.exe tree TITLE            prints the client object and each child, one a line
//   msaa_client.exe press TITLE           the button's default action; prints its result
//   msaa_client.exe watch TITLE CAPTION SECONDS [listen]
//                                         hooks the window's name, value, state and focus
//                                         events, presses the button (not with "listen"), and
//                                         prints each event with the object's name and value
//                                         at that moment until a box titled CAPTION shows
//                                         (exit code 1 when it never does)
//   msaa_client.exe dismiss CAPTION       answers OK to the box titled CAPTION
//   msaa_client.exe close TITLE           asks the window to close as its close box does
// Exit code 2: the window or its accessible object cannot be had.
#include <oleacc.h>
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Search {
  const char* title;
  HWND found;
};

BOOL CALLBACK MatchTitle(HWND window, LPARAM lParam) {
  Search& search = *reinterpret_cast<Search*>(lParam);
  char title[512] = "";
  GetWindowTextA(window, title, sizeof title);
  if (!IsWindowVisible(window) || strncmp(title, search.title, strlen(search.title)) != 0)
    return TRUE;
  search.found = window;
  return FALSE;
}

HWND FindTopLevel(const char* title) {
  Search search = {title, nullptr};
  EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

VARIANT Child(long number) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = number;
  return v;
}

// The line being made. A reader's call inside an event's callback pumps messages, so the
// callback of a second event can run in the middle of the first one's line: each callback
// makes its line in a buffer of its own and prints it whole.
constexpr size_t LINE_SIZE = 4096;
char objectLine[LINE_SIZE];
char* line = objectLine;

void Append(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Append(const char* format, ...) {
  const size_t used = strlen(line);
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(line + used, LINE_SIZE - used, format, arguments);
  va_end(arguments);
}

// A BSTR answer as UTF-8, "-" for none, with the HRESULT when the call failed.
void PrintText(const char* what, HRESULT hr, BSTR text) {
  char utf8[1024] = "-";
  if (text) WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
  if (FAILED(hr)) snprintf(utf8, sizeof utf8, "(error 0x%08lx)", static_cast<unsigned long>(hr));
  Append(" %s=\"%s\"", what, utf8);
  SysFreeString(text);
}

void PrintState(long state) {
  Append(" state=");
  if (!state) Append("normal");
  const char* sep = "";
  for (int bit = 0; bit < 31; ++bit) {
    if (!(state & (1L << bit))) continue;
    char word[64] = "";
    GetStateTextA(1UL << bit, word, sizeof word);
    Append("%s%s", sep, word);
    sep = ",";
  }
}

// One line per object: role, name, value, state, default action, place in client pixels.
void PrintObject(IAccessible* object, long number, POINT origin) {
  VARIANT child = Child(number);
  VARIANT role, state;
  VariantInit(&role);
  VariantInit(&state);
  char roleText[64] = "?";
  if (SUCCEEDED(object->get_accRole(child, &role)) && V_VT(&role) == VT_I4)
    GetRoleTextA(V_I4(&role), roleText, sizeof roleText);
  line[0] = '\0';
  Append("%s %s", number ? "  child" : "client", roleText);
  if (number) Append(" %ld", number);
  BSTR text = nullptr;
  HRESULT hr = object->get_accName(child, &text);
  PrintText("name", hr, text);
  text = nullptr;
  hr = object->get_accValue(child, &text);
  PrintText("value", hr, text);
  if (SUCCEEDED(object->get_accState(child, &state)) && V_VT(&state) == VT_I4)
    PrintState(V_I4(&state));
  text = nullptr;
  hr = object->get_accDefaultAction(child, &text);
  PrintText("action", hr, text);
  long left = 0, top = 0, width = 0, height = 0;
  if (SUCCEEDED(object->accLocation(&left, &top, &width, &height, child)))
    Append(" at=%ld,%ld %ldx%ld", left - origin.x, top - origin.y, width, height);
  printf("%s\n", line);
}

IAccessible* ClientObject(HWND window) {
  IAccessible* object = nullptr;
  const HRESULT hr = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                                IID_IAccessible, reinterpret_cast<void**>(&object));
  if (FAILED(hr)) {
    printf("AccessibleObjectFromWindow: 0x%08lx\n", static_cast<unsigned long>(hr));
    return nullptr;
  }
  return object;
}

int PrintTree(const char* title) {
  HWND window = FindTopLevel(title);
  IAccessible* object = window ? ClientObject(window) : nullptr;
  if (!object) {
    printf("no accessible object for \"%s\"\n", title);
    return 2;
  }
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  PrintObject(object, CHILDID_SELF, origin);
  long count = -1;
  object->get_accChildCount(&count);
  printf("  children=%ld", count);
  VARIANT focus;
  VariantInit(&focus);
  if (object->get_accFocus(&focus) == S_OK && V_VT(&focus) == VT_I4)
    printf(" focus=%ld", V_I4(&focus));
  else
    printf(" focus=none");
  // What a screen reader's pointer over the button and over the first sentence finds.
  const POINT probes[] = {{730, 474}, {30, 460}};
  for (const POINT& p : probes) {
    VARIANT hit;
    VariantInit(&hit);
    const HRESULT hr = object->accHitTest(origin.x + p.x, origin.y + p.y, &hit);
    printf(" hit(%ld,%ld)=%ld", p.x, p.y, hr == S_OK && V_VT(&hit) == VT_I4 ? V_I4(&hit) : -1);
  }
  printf("\n");
  for (long number = 1; number <= count; ++number) PrintObject(object, number, origin);
  object->Release();
  return 0;
}

int Press(const char* title) {
  HWND window = FindTopLevel(title);
  IAccessible* object = window ? ClientObject(window) : nullptr;
  if (!object) return 2;
  long count = 0;
  object->get_accChildCount(&count);
  // The push button, wherever it stands among the children.
  for (long number = 1; number <= count; ++number) {
    VARIANT role;
    VariantInit(&role);
    if (SUCCEEDED(object->get_accRole(Child(number), &role)) && V_VT(&role) == VT_I4 &&
        V_I4(&role) == ROLE_SYSTEM_PUSHBUTTON) {
      const HRESULT hr = object->accDoDefaultAction(Child(number));
      printf("accDoDefaultAction(%ld): 0x%08lx\n", number, static_cast<unsigned long>(hr));
      object->Release();
      return hr == S_OK ? 0 : 1;
    }
  }
  printf("no push button\n");
  object->Release();
  return 1;
}

const char* EventName(DWORD event) {
  switch (event) {
    case EVENT_OBJECT_NAMECHANGE: return "namechange";
    case EVENT_OBJECT_VALUECHANGE: return "valuechange";
    case EVENT_OBJECT_STATECHANGE: return "statechange";
    case EVENT_OBJECT_FOCUS: return "focus";
    default: return "other";
  }
}

HWND watched = nullptr;

// Reads the object that the event names, as a screen reader does when it announces it.
void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG objectId, LONG childId, DWORD,
                      DWORD) {
  if (window != watched || objectId != OBJID_CLIENT) return;
  IAccessible* object = nullptr;
  VARIANT child;
  VariantInit(&child);
  char own[LINE_SIZE] = "";
  char* outer = line;
  line = own;
  Append("event %s child=%ld", EventName(event), childId);
  if (SUCCEEDED(AccessibleObjectFromEvent(window, objectId, childId, &object, &child)) && object) {
    BSTR text = nullptr;
    HRESULT hr = object->get_accName(child, &text);
    PrintText("name", hr, text);
    text = nullptr;
    hr = object->get_accValue(child, &text);
    PrintText("value", hr, text);
    VARIANT state;
    VariantInit(&state);
    if (SUCCEEDED(object->get_accState(child, &state)) && V_VT(&state) == VT_I4)
      PrintState(V_I4(&state));
    object->Release();
  }
  printf("%s\n", own);
  fflush(stdout);
  line = outer;
}

int Watch(const char* title, const char* caption, int seconds, int press) {
  watched = FindTopLevel(title);
  if (!watched) return 2;
  DWORD process = 0;
  GetWindowThreadProcessId(watched, &process);
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr,
                                       OnEvent, process, 0, WINEVENT_OUTOFCONTEXT);
  if (!hook) {
    printf("SetWinEventHook failed: %lu\n", GetLastError());
    return 2;
  }
  // A reader that only listens announces itself, so that whoever presses knows it is hooked.
  const int pressed = press ? Press(title) : (printf("listening\n"), 0);
  fflush(stdout);
  int seen = 0;
  const DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  while (pressed == 0 && !seen && GetTickCount() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    seen = FindTopLevel(caption) != nullptr;
  }
  // The events raised before the box showed may still wait in this thread's queue.
  const DWORD drained = GetTickCount() + 1000;
  while (seen && GetTickCount() < drained) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
  UnhookWinEvent(hook);
  printf("box \"%s\": %s\n", caption, seen ? "shown" : "not shown");
  return seen ? 0 : 1;
}

int Dismiss(const char* caption) {
  HWND box = FindTopLevel(caption);
  if (!box) return 1;
  return PostMessageA(box, WM_COMMAND, IDOK, 0) ? 0 : 1;
}

int Close(const char* title) {
  HWND window = FindTopLevel(title);
  if (!window) return 1;
  return PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  CoInitialize(nullptr);
  int result = 3;
  if (argc == 3 && strcmp(argv[1], "tree") == 0)
    result = PrintTree(argv[2]);
  else if (argc == 3 && strcmp(argv[1], "press") == 0)
    result = Press(argv[2]);
  else if ((argc == 5 || argc == 6) && strcmp(argv[1], "watch") == 0)
    result = Watch(argv[2], argv[3], atoi(argv[4]), argc == 5 || strcmp(argv[5], "listen") != 0);
  else if (argc == 3 && strcmp(argv[1], "dismiss") == 0)
    result = Dismiss(argv[2]);
  else if (argc == 3 && strcmp(argv[1], "close") == 0)
    result = Close(argv[2]);
  else
    fprintf(stderr,
            "usage: msaa_client tree|press|close TITLE | watch TITLE CAPTION SECONDS [listen] | "
            "dismiss "
            "CAPTION\n");
  fflush(stdout);
  CoUninitialize();
  return result;
}
