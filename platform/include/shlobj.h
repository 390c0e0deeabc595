// Special folders of the shell.
#pragma once
#include "windows.h"

#define CSIDL_LOCAL_APPDATA 0x001c

typedef struct _ITEMIDLIST ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;

// The item list is freed with CoTaskMemFree.
HRESULT SHGetSpecialFolderLocation(HWND owner, int folder, LPITEMIDLIST* itemList);
BOOL SHGetPathFromIDListA(LPCITEMIDLIST itemList, LPSTR path);
