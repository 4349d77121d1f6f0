// The "front end ready" mark: set once, when the first screen is up. Start-up
// measurements (bench/) wait for it.
export const FRONT_END_READY = "zsw:front-end-ready";

export function markFrontEndReady(): void {
  const root = document.documentElement;
  if (root.dataset.zswReady === "1") return;
  root.dataset.zswReady = "1";
  performance.mark(FRONT_END_READY);
  window.dispatchEvent(new Event(FRONT_END_READY));
}
