import { ipc } from "./ipc";

// Calls a native command by name with named arguments. Resolves with its JSON
// result; rejects with the error text as a plain string.
export function invoke<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return ipc().invoke(name, args) as Promise<T>;
  } catch (e) {
    return Promise.reject(typeof e === "string" ? e : String(e));
  }
}
