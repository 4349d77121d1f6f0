import { invoke } from "./invoke";
import { ipc } from "./ipc";

export interface NativeEvent<T> {
  event: string;
  payload: T;
}
export type UnlistenFn = () => void;

// Listens for an event, native or emitted by a page; resolves with the
// function that stops listening, once the native side knows of the listener.
export async function listen<T = unknown>(event: string, handler: (e: NativeEvent<T>) => void): Promise<UnlistenFn> {
  const bridge = ipc();
  const id = bridge.listen(event, (payload) => handler({ event, payload: payload as T }));
  try {
    await invoke("plugin:event|listen", { event, handler: id });
  } catch (e) {
    bridge.unlisten(id);
    throw e;
  }
  return () => {
    bridge.unlisten(id);
    invoke("plugin:event|unlisten", { event, eventId: id }).catch(() => {});
  };
}

// Like listen, but stops after the first event.
export async function once<T = unknown>(event: string, handler: (e: NativeEvent<T>) => void): Promise<UnlistenFn> {
  let stop: UnlistenFn | undefined;
  let fired = false;
  stop = await listen<T>(event, (e) => {
    if (fired) return;
    fired = true;
    stop?.();
    handler(e);
  });
  return stop;
}

// Sends an event to every window (this one included).
export function emit(event: string, payload?: unknown): Promise<void> {
  return invoke<void>("plugin:event|emit", { event, payload: payload ?? null });
}

// Sends an event to the window with the given label.
export function emitTo(label: string, event: string, payload?: unknown): Promise<void> {
  return invoke<void>("plugin:event|emit_to", { target: label, event, payload: payload ?? null });
}
