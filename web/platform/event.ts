import { ipc } from "./ipc";

export interface NativeEvent<T> {
  event: string;
  payload: T;
}
export type UnlistenFn = () => void;

// Listens for a native event; resolves with the function that stops listening.
export async function listen<T = unknown>(event: string, handler: (e: NativeEvent<T>) => void): Promise<UnlistenFn> {
  const id = ipc().listen(event, (payload) => handler({ event, payload: payload as T }));
  return () => ipc().unlisten(id);
}
