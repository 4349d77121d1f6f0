import { open } from "./shell";
import { getCurrentWindow } from "./window";

const EXTERNAL = /^(https?:\/\/|mailto:|tel:)/;
const INTERACTIVE = "a, button, input, select, textarea, [role='button'], [contenteditable='true']";
export const DRAG_REGION = "data-zsw-drag-region";

// Clicks on "_blank" links to web, mail and phone addresses go to the
// desktop's handler instead of a new web view.
export function handleExternalLinks(doc: Document = document): () => void {
  const onClick = (e: MouseEvent) => {
    const link = (e.target as Element | null)?.closest?.("a");
    if (!link || link.target !== "_blank") return;
    // The resolved address; links into the app's own origin stay page navigation.
    const href = link.getAttribute("href") ? link.href : "";
    if (!href || !EXTERNAL.test(href) || href.startsWith(`${doc.location.origin}/`)) return;
    e.preventDefault();
    open(href).catch((err) => console.warn("[shell] open failed:", err));
  };
  doc.body.addEventListener("click", onClick);
  return () => doc.body.removeEventListener("click", onClick);
}

// A primary press on an element marked data-zsw-drag-region moves the window;
// a double press toggles maximize. Controls inside a region keep their clicks.
export function handleDragRegions(doc: Document = document): () => void {
  const onMouseDown = (e: MouseEvent) => {
    if (e.button !== 0) return;
    const target = e.target as Element | null;
    const region = target?.closest?.(`[${DRAG_REGION}]`);
    if (!region) return;
    const control = target?.closest?.(INTERACTIVE);
    if (control && region.contains(control) && control !== region) return;
    e.preventDefault();
    const win = getCurrentWindow();
    (e.detail === 2 ? win.internalToggleMaximize() : win.startDragging()).catch((err) =>
      console.warn("[window] drag region:", err),
    );
  };
  doc.addEventListener("mousedown", onMouseDown);
  return () => doc.removeEventListener("mousedown", onMouseDown);
}

// Installs both once the document is ready.
export function installPageScripts(doc: Document = document): void {
  const install = () => {
    handleExternalLinks(doc);
    handleDragRegions(doc);
  };
  if (doc.readyState === "loading") doc.addEventListener("DOMContentLoaded", install, { once: true });
  else install();
}
