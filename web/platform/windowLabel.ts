import type {} from "./ipc";

declare module "./ipc" {
  interface ZswIpc {
    // The label of the window whose page holds the bridge ("main", "quickchat").
    readonly label?: string;
  }
}

// The label of the window this page runs in; empty when the page runs
// without the native bridge.
export function currentWindowLabel(): string {
  return window.__ZSW_IPC__?.label ?? "";
}
