#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <windows.h>

#include "ground/paths.h"
#include "install/shortcuts.h"
#include "system/places.h"
#include "system/syscalls.h"

namespace {

// "<title>.LNK", the link's file name in its folder; 1 when it fit.
int LinkFileName(char* out, size_t capacity, const char* title) {
  return CopyText(out, capacity, title) && AppendText(out, capacity, ".LNK");
}

// The bytes of the shell link, saved into memory: the file itself is then written by the
// program, which makes it only where no link stands (a shell link saved by its path would
// write through a link planted under that name).
HRESULT SaveLinkToMemory(IShellLinkA* link, IStream** memory) {
  IPersistStream* persist = nullptr;
  HRESULT result = link->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
  if (FAILED(result)) return result;
  result = CreateStreamOnHGlobal(nullptr, TRUE, memory);
  if (SUCCEEDED(result)) {
    result = persist->Save(*memory, TRUE);
    if (FAILED(result)) {
      (*memory)->Release();
      *memory = nullptr;
    }
  }
  persist->Release();
  return result;
}

// Writes what the stream holds as `folder`\`fileName`.
HRESULT WriteLinkFile(IStream* memory, const char* folder, const char* fileName) {
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  ULARGE_INTEGER end;
  HRESULT result = memory->Seek(zero, STREAM_SEEK_CUR, &end);
  if (FAILED(result)) return result;
  HGLOBAL global = nullptr;
  result = GetHGlobalFromStream(memory, &global);
  if (FAILED(result)) return result;
  const void* bytes = GlobalLock(global);
  if (!bytes) return HRESULT_FROM_WIN32(GetLastError());
  SysResult written = ReplaceFileChecked(folder, fileName, bytes,
                                         static_cast<uint32_t>(end.QuadPart), FAULT_LINK_SAVE);
  GlobalUnlock(global);
  return written.ok ? S_OK : HRESULT_FROM_WIN32(written.error);
}

}  // namespace

int32_t CreateShortcut(const char* target, const char* folder, const char* title,
                       const char* arguments) {
  char linkPath[LINK_PATH_CAPACITY], fileName[LINK_PATH_CAPACITY];
  if (!target || !BuildLinkPath(linkPath, sizeof linkPath, folder, title) ||
      !LinkFileName(fileName, sizeof fileName, title))
    return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);

  IShellLinkA* link = nullptr;
  HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                    reinterpret_cast<void**>(&link));
  if (FAILED(result)) return result;

  char workingFolder[LINK_PATH_CAPACITY];
  CopyText(workingFolder, sizeof workingFolder, target);
  CutAtLastBackslash(workingFolder);
  link->SetPath(target);
  link->SetDescription(title);
  link->SetArguments(arguments ? arguments : "");
  link->SetWorkingDirectory(workingFolder);

  IStream* memory = nullptr;
  result = SaveLinkToMemory(link, &memory);
  if (SUCCEEDED(result)) {
    result = WriteLinkFile(memory, folder, fileName);
    memory->Release();
  }
  link->Release();
  return result;
}

int DeleteShortcut(const char* folder, const char* title) {
  char linkPath[LINK_PATH_CAPACITY], fileName[LINK_PATH_CAPACITY];
  if (!BuildLinkPath(linkPath, sizeof linkPath, folder, title) ||
      !LinkFileName(fileName, sizeof fileName, title))
    return 0;
  // A link under that name is removed itself at most, never what it points at.
  return DeleteFileChecked(folder, fileName).ok;
}
