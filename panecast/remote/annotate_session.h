// Process-wide state of the annotation overlay: the three window classes, the hidden
// owner, the tool window with its pictures, and the overlay with the stroke in progress.
// Everything lives on the thread that called ShowAnnotate.
#pragma once

#include <windows.h>

#include "gdi_handles.h"

namespace panecast {

inline constexpr wchar_t kAnnotateToolClass[] = L"AnnotateButton";
inline constexpr wchar_t kAnnotateOwnerClass[] = L"HidenParent";
inline constexpr wchar_t kAnnotateOverlayClass[] = L"AnnotateWnd";

struct CursorTraits {
  static void Release(HCURSOR h) { DestroyCursor(h); }
};
using OwnedCursor = OwnedHandle<HCURSOR, CursorTraits>;

enum AnnotatePicture {
  kAnnotateNormal,
  kAnnotatePressed,
  kCloseNormal,
  kClosePressed,
  kToolBackground,
  kAnnotatePictureCount,
};

struct AnnotateSession {
  bool tool_class = false;
  bool owner_class = false;
  bool overlay_class = false;
  OwnedCursor overlay_cursor;  // the overlay class's cursor, freed after the class
  HWND owner = nullptr;
  HWND tool = nullptr;
  HWND overlay = nullptr;
  OwnedBitmap pictures[kAnnotatePictureCount];
  bool drawing = false;
  POINT last_point = {0, 0};
};

AnnotateSession& Annotate();

// Registers whichever of the three classes is not registered yet.
void RegisterAnnotateClasses();
// Destroys every annotation window and unregisters the classes.
void CloseAnnotateSession();
// The never-shown owner of the tool window and the overlay, created on first use.
HWND AnnotateOwner();

// The tool window (annotate_tool.cpp): created topmost near the top-right corner.
LRESULT CALLBACK AnnotateToolProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
HWND CreateAnnotateTool();

// The full-screen drawing surface (annotate_overlay.cpp).
LRESULT CALLBACK AnnotateOverlayProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void CreateAnnotateOverlay();

}  // namespace panecast
