import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeBridge, type FakeBridge } from "./testing/fakeBridge";
import { handleDragRegions, handleExternalLinks } from "./pageScripts";

let bridge: FakeBridge;
const stops: Array<() => void> = [];
beforeEach(() => {
  bridge = installFakeBridge();
  stops.push(handleExternalLinks(document), handleDragRegions(document));
});
afterEach(() => {
  stops.splice(0).forEach((s) => s());
  bridge.remove();
  document.body.innerHTML = "";
});

function click(el: Element): boolean {
  const e = new MouseEvent("click", { bubbles: true, cancelable: true });
  el.dispatchEvent(e);
  return e.defaultPrevented;
}

describe("external links", () => {
  it.each([
    ["https://orvane.example/pricing", "_blank", true],
    ["http://localhost:8080/", "_blank", true],
    ["mailto:sales@orvane.example", "_blank", true],
    ["tel:4712345678", "_blank", true],
    ["https://orvane.example/pricing", "", false],
    ["https://orvane.example/pricing", "_self", false],
    ["/chat", "_blank", false],
    ["javascript:void(0)", "_blank", false],
    ["", "_blank", false],
  ])("%s with target %j goes to the shell: %s", (href, target, opened) => {
    document.body.innerHTML = `<a href="${href}" target="${target}"><span>go</span></a>`;
    const prevented = click(document.querySelector("span")!);
    expect(prevented).toBe(opened);
    expect(bridge.calls).toEqual(opened ? [["plugin:shell|open", { path: href }]] : []);
  });
});

describe("drag regions", () => {
  function press(el: Element, init: MouseEventInit) {
    el.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true, ...init }));
  }

  it("drags on a primary press, toggles maximize on a double press, leaves controls alone", () => {
    document.body.innerHTML = `<header data-zsw-drag-region><span id="t">Title</span><button id="b">x</button></header><main id="m"></main>`;
    press(document.getElementById("t")!, { button: 0, detail: 1 });
    press(document.getElementById("t")!, { button: 0, detail: 2 });
    press(document.getElementById("t")!, { button: 2, detail: 1 });
    press(document.getElementById("b")!, { button: 0, detail: 1 });
    press(document.getElementById("m")!, { button: 0, detail: 1 });
    expect(bridge.calls.map(([n]) => n)).toEqual(["plugin:window|start_dragging", "plugin:window|internal_toggle_maximize"]);
  });
});
