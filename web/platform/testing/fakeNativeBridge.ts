import type { ZswIpc } from "../ipc";

type Handler = (args: Record<string, unknown>) => unknown;

export interface FakeBridge {
  // Every call made, in order.
  readonly calls: Array<{ name: string; args: Record<string, unknown> }>;
  // Answers the command `name`: a returned value resolves the call, a thrown
  // string rejects it with that text.
  on(name: string, handler: Handler): void;
  // Delivers a native event to the page's listeners.
  emit(event: string, payload: unknown): void;
  listenerCount(event: string): number;
  remove(): void;
}

// Installs a stand-in for the native bridge on `window` for tests. Commands
// without a handler reject the way the dispatcher does, except the event
// plugin's listener bookkeeping, which succeeds.
export function installFakeBridge(label = "main"): FakeBridge {
  const handlers = new Map<string, Handler>([
    ["plugin:event|listen", () => null],
    ["plugin:event|unlisten", () => null],
  ]);
  const listeners = new Map<number, { event: string; handler: (payload: unknown) => void }>();
  const calls: Array<{ name: string; args: Record<string, unknown> }> = [];
  let nextId = 1;
  const ipc: ZswIpc = {
    label,
    invoke(name, args) {
      calls.push({ name, args });
      const handler = handlers.get(name);
      if (!handler) return Promise.reject(`Command ${name} not found`);
      try {
        return Promise.resolve(handler(args));
      } catch (e) {
        return Promise.reject(e);
      }
    },
    listen(event, handler) {
      const id = nextId++;
      listeners.set(id, { event, handler });
      return id;
    },
    unlisten(id) {
      listeners.delete(id);
    },
  };
  window.__ZSW_IPC__ = ipc;
  return {
    calls,
    on: (name, handler) => void handlers.set(name, handler),
    emit(event, payload) {
      for (const l of [...listeners.values()]) if (l.event === event) l.handler(payload);
    },
    listenerCount: (event) => [...listeners.values()].filter((l) => l.event === event).length,
    remove: () => {
      delete window.__ZSW_IPC__;
    },
  };
}
