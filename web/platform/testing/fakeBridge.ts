import type { ZswIpc } from "../ipc";

export interface FakeBridge {
  calls: Array<[string, Record<string, unknown>]>;
  // Delivers an event to the page's listeners of that name.
  deliver(event: string, payload: unknown): void;
  listenerCount(): number;
  remove(): void;
}

// Installs a bridge that answers each call with `answer` (a thrown text rejects it).
export function installFakeBridge(
  answer: (name: string, args: Record<string, unknown>) => unknown = () => null,
  label = "main",
): FakeBridge {
  const calls: FakeBridge["calls"] = [];
  const handlers = new Map<number, { event: string; handler: (p: unknown) => void }>();
  let next = 1;
  const bridge: ZswIpc = {
    label,
    invoke(name, args) {
      calls.push([name, args]);
      try {
        return Promise.resolve(answer(name, args));
      } catch (e) {
        return Promise.reject(e);
      }
    },
    listen(event, handler) {
      handlers.set(next, { event, handler });
      return next++;
    },
    unlisten(id) {
      handlers.delete(id);
    },
  };
  window.__ZSW_IPC__ = bridge;
  return {
    calls,
    deliver(event, payload) {
      for (const h of [...handlers.values()]) if (h.event === event) h.handler(payload);
    },
    listenerCount: () => handlers.size,
    remove: () => {
      delete window.__ZSW_IPC__;
    },
  };
}
