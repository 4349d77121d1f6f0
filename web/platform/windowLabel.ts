// The label of the window this page runs in ("main", "quickchat"); empty when
// the page runs without the native bridge.
export function currentWindowLabel(): string {
  return window.__ZSW_IPC__?.label ?? "";
}
