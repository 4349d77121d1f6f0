import { afterEach, describe, expect, it } from "vitest";
import { FRONT_END_READY, markFrontEndReady } from "./ready";

afterEach(() => {
  delete document.documentElement.dataset.zswReady;
});

describe("markFrontEndReady", () => {
  it("sets the mark and raises the event once", () => {
    let raised = 0;
    const count = () => raised++;
    window.addEventListener(FRONT_END_READY, count);
    markFrontEndReady();
    markFrontEndReady();
    window.removeEventListener(FRONT_END_READY, count);
    expect(raised).toBe(1);
    expect(document.documentElement.dataset.zswReady).toBe("1");
    expect(performance.getEntriesByName(FRONT_END_READY).length).toBeGreaterThan(0);
  });
});
