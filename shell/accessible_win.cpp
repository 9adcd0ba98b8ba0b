// The object is written against the interfaces' C layout: one fixed table of plain functions
// and one static record, as the rest of the program is written.
#define CINTERFACE
#define COBJMACROS

#include "shell/accessible_win.h"

#include <oleacc.h>

#include "ground/paths.h"
#include "shell/accessible.h"
#include "shell/texts.h"
#include "system/syscalls.h"

namespace {

// {618736E0-3C3D-11CF-810C-00AA00389B71}; defined here so that the program needs no import
// library of oleacc, which it binds at run time from System32.
constexpr IID ACCESSIBLE_IID = {
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr IID DISPATCH_IID = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID UNKNOWN_IID = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr char OLEACC_NAME[] = "OLEACC.DLL";
// The window's title is made in a buffer of this many characters.
constexpr int TITLE_CAPACITY = 128;

using LresultFromObjectCall = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using CreateStdAccessibleObjectCall = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);

// oleacc's two entry points, bound once; both null where the module is missing.
struct OleaccCalls {
  int bound;
  LresultFromObjectCall lresultFromObject;
  CreateStdAccessibleObjectCall createStdAccessibleObject;
};
OleaccCalls oleacc = {};

// The button shows "Installing" and the step (set by the window as the install starts and
// ends), and the step that a screen reader was last told.
int buttonBusy = 0;
char announcedStep[STEP_TEXT_CAPACITY] = "";

// The one accessible object of the process, for the one main window. It is static and never
// freed: its count only tells COM that it is in use.
struct WindowAccessible {
  IAccessible face;
  volatile LONG references;
  HWND window;
};
WindowAccessible windowAccessible = {};

// Binds oleacc's entry points from System32 once.
const OleaccCalls& Oleacc() {
  if (oleacc.bound) return oleacc;
  oleacc.bound = 1;
  HMODULE module = LoadSystemLibrary(OLEACC_NAME);
  if (!module) return oleacc;
  oleacc.lresultFromObject = reinterpret_cast<LresultFromObjectCall>(
      reinterpret_cast<void*>(GetProcAddress(module, "LresultFromObject")));
  oleacc.createStdAccessibleObject = reinterpret_cast<CreateStdAccessibleObjectCall>(
      reinterpret_cast<void*>(GetProcAddress(module, "CreateStdAccessibleObject")));
  return oleacc;
}

WindowAccessible* Self(IAccessible* face) {
  return reinterpret_cast<WindowAccessible*>(face);
}

// The facts that the children are described from, read on the window's thread.
AccessibleFacts FactsOf(HWND window) {
  const InstallerContext& context = TheContext();
  AccessibleFacts facts;
  facts.width = context.backgroundWidth;
  facts.height = context.backgroundHeight;
  facts.osCode = context.osCode;
  facts.productPresent = context.productPresent;
  facts.busy = buttonBusy;
  facts.workerRunning = context.workerRunning;
  facts.focused = GetFocus() == window ? 1 : 0;
  facts.enabled = IsWindowEnabled(window) ? 1 : 0;
  return facts;
}

// The child number that a VARIANT names: 0 (the client itself) to the child count; -1 for
// anything else.
int ChildNumber(VARIANT child) {
  if (V_VT(&child) != VT_I4) return -1;
  const LONG number = V_I4(&child);
  return number >= 0 && number <= ACCESSIBLE_CHILD_COUNT ? static_cast<int>(number) : -1;
}

// A BSTR of an ANSI text in the program's code page; nullptr for nullptr or when out of memory.
BSTR TextToBstr(const char* text) {
  if (!text) return nullptr;
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) return nullptr;
  BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(length - 1));
  if (result) MultiByteToWideChar(CP_ACP, 0, text, -1, result, length);
  return result;
}

// The answer for a text: S_OK with the BSTR, S_FALSE when there is none.
HRESULT AnswerText(const char* text, BSTR* answer) {
  if (!answer) return E_POINTER;
  *answer = TextToBstr(text);
  if (!text) return S_FALSE;
  return *answer ? S_OK : E_OUTOFMEMORY;
}

// 1 when the two zero-terminated texts are the same.
int SameText(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// The current step, as the busy button draws it: a bounded, terminated copy.
void CopyStep(const InstallerContext& context, char (&step)[STEP_TEXT_CAPACITY]) {
  CopyBytes(step, context.statusLine, sizeof step);
  step[sizeof step - 1] = '\0';
}

// A text child's location narrowed to the painted width of its text in its font.
LayoutRect PaintedTextRect(HWND window, int number, const AccessibleChild& child) {
  const InstallerContext& context = TheContext();
  HFONT font = number == ACCESSIBLE_LABEL ? context.osLabelFont : context.statusFont;
  LayoutRect r = child.location;
  HDC dc = GetDC(window);
  if (!dc) return r;
  HGDIOBJ old = SelectObject(dc, font);
  SIZE extent = {0, 0};
  int length = 0;
  while (child.name[length]) ++length;
  if (GetTextExtentPoint32A(dc, child.name, length, &extent) && extent.cx > 0) {
    // The label's shadow lies one pixel to the right.
    const int right = r.left + extent.cx + (number == ACCESSIBLE_LABEL ? 1 : 0);
    if (right < r.right) r.right = right;
  }
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return r;
}

HRESULT STDMETHODCALLTYPE QueryInterfaceOf(IAccessible* face, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualIID(iid, UNKNOWN_IID) && !IsEqualIID(iid, DISPATCH_IID) &&
      !IsEqualIID(iid, ACCESSIBLE_IID))
    return E_NOINTERFACE;
  *object = face;
  InterlockedIncrement(&Self(face)->references);
  return S_OK;
}

ULONG STDMETHODCALLTYPE AddRefOf(IAccessible* face) {
  return static_cast<ULONG>(InterlockedIncrement(&Self(face)->references));
}

ULONG STDMETHODCALLTYPE ReleaseOf(IAccessible* face) {
  return static_cast<ULONG>(InterlockedDecrement(&Self(face)->references));
}

HRESULT STDMETHODCALLTYPE GetTypeInfoCountOf(IAccessible*, UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE GetTypeInfoOf(IAccessible*, UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE GetIDsOfNamesOf(IAccessible*, REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE InvokeOf(IAccessible*, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                   EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

// Every question is answered only while the window lives.
int Gone(IAccessible* face) {
  return !IsWindow(Self(face)->window);
}

HRESULT STDMETHODCALLTYPE GetParentOf(IAccessible* face, IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = nullptr;
  if (Gone(face)) return RPC_E_DISCONNECTED;
  const OleaccCalls& calls = Oleacc();
  if (!calls.createStdAccessibleObject) return S_FALSE;
  return calls.createStdAccessibleObject(Self(face)->window, OBJID_WINDOW, DISPATCH_IID,
                                         reinterpret_cast<void**>(parent));
}

HRESULT STDMETHODCALLTYPE GetChildCountOf(IAccessible* face, LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  if (Gone(face)) return RPC_E_DISCONNECTED;
  *count = ACCESSIBLE_CHILD_COUNT;
  return S_OK;
}

// The children are simple elements: the client object answers for them by number.
HRESULT STDMETHODCALLTYPE GetChildOf(IAccessible*, VARIANT child, IDispatch** dispatch) {
  if (!dispatch) return E_POINTER;
  *dispatch = nullptr;
  return ChildNumber(child) > 0 ? S_FALSE : E_INVALIDARG;
}

HRESULT STDMETHODCALLTYPE GetNameOf(IAccessible* face, VARIANT child, BSTR* name) {
  if (name) *name = nullptr;
  if (Gone(face)) return RPC_E_DISCONNECTED;
  const int number = ChildNumber(child);
  if (number < 0) return E_INVALIDARG;
  if (number == ACCESSIBLE_SELF) {
    char title[TITLE_CAPACITY] = "";
    GetWindowTextA(Self(face)->window, title, sizeof title);
    return AnswerText(title, name);
  }
  AccessibleChild described;
  DescribeChild(FactsOf(Self(face)->window), number, &described);
  return AnswerText(described.name, name);
}

HRESULT STDMETHODCALLTYPE GetValueOf(IAccessible* face, VARIANT child, BSTR* value) {
  if (value) *value = nullptr;
  if (Gone(face)) return RPC_E_DISCONNECTED;
  const int number = ChildNumber(child);
  if (number < 0) return E_INVALIDARG;
  AccessibleChild described;
  if (!DescribeChild(FactsOf(Self(face)->window), number, &described) || !described.hasValue)
    return AnswerText(nullptr, value);
  char step[STEP_TEXT_CAPACITY];
  CopyStep(TheContext(), step);
  return AnswerText(step, value);
}

HRESULT STDMETHODCALLTYPE GetNoTextOf(IAccessible* face, VARIANT child, BSTR* text) {
  if (text) *text = nullptr;
  if (Gone(face)) return RPC_E_DISCONNECTED;
  if (ChildNumber(child) < 0) return E_INVALIDARG;
  return AnswerText(nullptr, text);
}

HRESULT STDMETHODCALLTYPE GetRoleOf(IAccessible* face, VARIANT child, VARIANT* role) {
  if (!role) return E_POINTER;
  VariantInit(role);
  if (Gone(face)) return RPC_E_DISCONNECTED;
  const int number = ChildNumber(child);
  if (number < 0) return E_INVALIDARG;
  AccessibleChild described;
  V_VT(role) = VT_I4;
  V_I4(role) = DescribeChild(FactsOf(Self(face)->window), number, &described)
                   ? described.role
                   : ACCESSIBLE_ROLE_CLIENT;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE GetStateOf(IAccessible* face, VARIANT child, VARIANT* state) {
  if (!state) return E_POINTER;
  VariantInit(state);
  if (Gone(face)) return RPC_E_DISCONNECTED;
  const int number = ChildNumber(child);
  if (number < 0) return E_INVALIDARG;
  AccessibleChild described;
  V_VT(state) = VT_I4;
  const AccessibleFacts facts = FactsOf(Self(face)->window);
  // The client area itself: unavailable while a box disables the window, as its button is.
  const long own = ACCESSIBLE_STATE_FOCUSABLE | (facts.enabled ? 0 : ACCESSIBLE_STATE_UNAVAILABLE);
  V_I4(state) = DescribeChild(facts, number, &described) ? described.state : own;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE GetHelpTopicOf(IAccessible* face, BSTR* file, VARIANT child,
                                         LONG* topic) {
  if (file) *file = nullptr;
  if (topic) *topic = 0;
  if (Gone(face)) return RPC_E_DISCONNECTED;
  return ChildNumber(child) < 0 ? E_INVALIDARG : S_FALSE;
}

// The focus rests on the button while the window has the keyboard focus.
HRESULT STDMETHODCALLTYPE GetFocusOf(IAccessible* face, VARIANT* focus) {
  if (!focus) return E_POINTER;
  VariantInit(focus);
  if (Gone(face)) return RPC_E_DISCONNECTED;
  if (GetFocus() != Self(face)->window) return S_FALSE;
  V_VT(focus) = VT_I4;
  V_I4(focus) = ACCESSIBLE_BUTTON;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE GetSelectionOf(IAccessible*, VARIANT* selection) {
  if (!selection) return E_POINTER;
  VariantInit(selection);
  return S_FALSE;
}

HRESULT STDMETHODCALLTYPE GetDefaultActionOf(IAccessible* face, VARIANT child, BSTR* action) {
  if (action) *action = nullptr;
  if (Gone(face)) return RPC_E_DISCONNECTED;
  const int number = ChildNumber(child);
  if (number < 0) return E_INVALIDARG;
  AccessibleChild described;
  if (!DescribeChild(FactsOf(Self(face)->window), number, &described))
    return AnswerText(nullptr, action);
  return AnswerText(described.defaultAction, action);
}

// Only the button takes the focus, and it has it whenever the window has.
HRESULT STDMETHODCALLTYPE SelectOf(IAccessible* face, LONG flags, VARIANT child) {
  if (Gone(face)) return RPC_E_DISCONNECTED;
  const int number = ChildNumber(child);
  if (number < 0) return E_INVALIDARG;
  if (flags != SELFLAG_TAKEFOCUS || (number != ACCESSIBLE_BUTTON && number != ACCESSIBLE_SELF))
    return DISP_E_MEMBERNOTFOUND;
  SetFocus(Self(face)->window);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE LocationOf(IAccessible* face, LONG* left, LONG* top, LONG* width,
                                     LONG* height, VARIANT child) {
  if (!left || !top || !width || !height) return E_POINTER;
  *left = *top = *width = *height = 0;
  if (Gone(face)) return RPC_E_DISCONNECTED;
  const HWND window = Self(face)->window;
  const int number = ChildNumber(child);
  if (number < 0) return E_INVALIDARG;
  RECT r = {0, 0, 0, 0};
  AccessibleChild described;
  if (DescribeChild(FactsOf(window), number, &described)) {
    const LayoutRect place = described.role == ACCESSIBLE_ROLE_STATIC_TEXT
                                 ? PaintedTextRect(window, number, described)
                                 : described.location;
    r = {place.left, place.top, place.right, place.bottom};
  } else {
    GetClientRect(window, &r);
  }
  POINT origin = {r.left, r.top};
  ClientToScreen(window, &origin);
  *left = origin.x;
  *top = origin.y;
  *width = r.right - r.left;
  *height = r.bottom - r.top;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE NavigateOf(IAccessible* face, LONG direction, VARIANT start,
                                     VARIANT* end) {
  if (!end) return E_POINTER;
  VariantInit(end);
  if (Gone(face)) return RPC_E_DISCONNECTED;
  const int number = ChildNumber(start);
  if (number < 0) return E_INVALIDARG;
  int to = 0;
  if (number == ACCESSIBLE_SELF) {
    if (direction == NAVDIR_FIRSTCHILD)
      to = 1;
    else if (direction == NAVDIR_LASTCHILD)
      to = ACCESSIBLE_CHILD_COUNT;
    else
      return S_FALSE;
  } else if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN || direction == NAVDIR_RIGHT) {
    to = number < ACCESSIBLE_CHILD_COUNT ? number + 1 : 0;
  } else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP || direction == NAVDIR_LEFT) {
    to = number - 1;
  } else {
    return S_FALSE;
  }
  if (to <= 0) return S_FALSE;
  V_VT(end) = VT_I4;
  V_I4(end) = to;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HitTestOf(IAccessible* face, LONG x, LONG y, VARIANT* child) {
  if (!child) return E_POINTER;
  VariantInit(child);
  if (Gone(face)) return RPC_E_DISCONNECTED;
  const HWND window = Self(face)->window;
  POINT at = {x, y};
  ScreenToClient(window, &at);
  RECT client;
  GetClientRect(window, &client);
  if (!PtInRect(&client, at)) return S_FALSE;
  V_VT(child) = VT_I4;
  V_I4(child) = ChildAtPoint(FactsOf(window), at.x, at.y);
  return S_OK;
}

// The press goes through the window's queue, as a click does: the removal and its boxes run
// on the window's thread, and the screen reader's call must not wait for them.
HRESULT STDMETHODCALLTYPE DoDefaultActionOf(IAccessible* face, VARIANT child) {
  if (Gone(face)) return RPC_E_DISCONNECTED;
  const int number = ChildNumber(child);
  if (number < 0) return E_INVALIDARG;
  if (number != ACCESSIBLE_BUTTON || !AcceptsAccessiblePress(FactsOf(Self(face)->window)))
    return DISP_E_MEMBERNOTFOUND;
  return PostMessageA(Self(face)->window, ACCESSIBLE_PRESS_MESSAGE, 0, 0) ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE PutTextOf(IAccessible*, VARIANT, BSTR) {
  return E_NOTIMPL;
}

IAccessibleVtbl windowAccessibleTable = {
    .QueryInterface = QueryInterfaceOf,
    .AddRef = AddRefOf,
    .Release = ReleaseOf,
    .GetTypeInfoCount = GetTypeInfoCountOf,
    .GetTypeInfo = GetTypeInfoOf,
    .GetIDsOfNames = GetIDsOfNamesOf,
    .Invoke = InvokeOf,
    .get_accParent = GetParentOf,
    .get_accChildCount = GetChildCountOf,
    .get_accChild = GetChildOf,
    .get_accName = GetNameOf,
    .get_accValue = GetValueOf,
    .get_accDescription = GetNoTextOf,
    .get_accRole = GetRoleOf,
    .get_accState = GetStateOf,
    .get_accHelp = GetNoTextOf,
    .get_accHelpTopic = GetHelpTopicOf,
    .get_accKeyboardShortcut = GetNoTextOf,
    .get_accFocus = GetFocusOf,
    .get_accSelection = GetSelectionOf,
    .get_accDefaultAction = GetDefaultActionOf,
    .accSelect = SelectOf,
    .accLocation = LocationOf,
    .accNavigate = NavigateOf,
    .accHitTest = HitTestOf,
    .accDoDefaultAction = DoDefaultActionOf,
    .put_accName = PutTextOf,
    .put_accValue = PutTextOf,
};

void NotifyButton(HWND window, DWORD event) {
  NotifyWinEvent(event, window, OBJID_CLIENT, ACCESSIBLE_BUTTON);
}

}  // namespace

int AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, LRESULT* answer) {
  // The object id travels in the low 32 bits; a 64-bit lParam may carry it sign-extended.
  if (static_cast<LONG>(static_cast<DWORD>(lParam)) != OBJID_CLIENT) return 0;
  const OleaccCalls& calls = Oleacc();
  if (!calls.lresultFromObject) return 0;
  windowAccessible.face.lpVtbl = &windowAccessibleTable;
  windowAccessible.window = window;
  *answer = calls.lresultFromObject(ACCESSIBLE_IID, wParam,
                                    reinterpret_cast<IUnknown*>(&windowAccessible.face));
  return 1;
}

int AcceptsPostedPress(const InstallerContext& context) {
  return AcceptsAccessiblePress(FactsOf(context.hwnd));
}

void AnnounceButtonBusy(HWND window, int busy) {
  if (buttonBusy == busy) return;
  buttonBusy = busy;
  announcedStep[0] = '\0';
  NotifyButton(window, EVENT_OBJECT_NAMECHANGE);
  NotifyButton(window, EVENT_OBJECT_STATECHANGE);
}

void AnnounceStep(const InstallerContext& context, HWND window) {
  char step[STEP_TEXT_CAPACITY];
  CopyStep(context, step);
  if (!buttonBusy || SameText(step, announcedStep)) return;
  CopyText(announcedStep, sizeof announcedStep, step);
  NotifyButton(window, EVENT_OBJECT_VALUECHANGE);
}

void AnnounceButtonFocus(HWND window) {
  NotifyButton(window, EVENT_OBJECT_FOCUS);
}
