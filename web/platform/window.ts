import type {} from "./ipc";

declare module "./ipc" {
  interface ZswIpc {
    // The label of the window whose page holds the bridge ("main", "quickchat").
    readonly label?: string;
  }
}

export interface AppWindow {
  readonly label: string;
}

// The window this page runs in. Its label is empty when the page runs without
// the native bridge.
export function getCurrentWindow(): AppWindow {
  return { label: window.__ZSW_IPC__?.label ?? "" };
}
