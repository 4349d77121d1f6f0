import { useEffect, useRef } from "react";

// Sends later changes of a setting to the vendor while signed in. The first
// run while connected only records the value (what the user had at sign-in or
// start is never sent); each later differing value is recorded and pushed.
// While signed out nothing happens and the record stays.
export function useSettingPush<T>(value: T, connected: boolean, push: (value: T) => void): void {
  const memory = useRef<{ initialised: boolean; last: T | undefined }>({ initialised: false, last: undefined });
  const pushRef = useRef(push);
  pushRef.current = push;
  useEffect(() => {
    if (!connected) return;
    const m = memory.current;
    if (!m.initialised) {
      m.initialised = true;
      m.last = value;
      return;
    }
    if (m.last === value) return;
    m.last = value;
    pushRef.current(value);
  }, [value, connected]);
}
