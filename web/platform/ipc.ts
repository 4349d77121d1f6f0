// The one internal global through which page scripts reach the native side.
// The host injects it into the top frame of the app's own pages.
export interface ZswIpc {
  // The label of the window the page is shown in ("main", "quickchat", ...).
  readonly label: string;
  invoke(name: string, args: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): number;
  unlisten(id: number): void;
}

declare global {
  interface Window {
    __ZSW_IPC__?: ZswIpc;
  }
}

export function ipc(): ZswIpc {
  const bridge = window.__ZSW_IPC__;
  if (!bridge) throw "the native bridge is not available";
  return bridge;
}
