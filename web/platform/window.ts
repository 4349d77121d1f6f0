import { invoke } from "./invoke";
import { ipc } from "./ipc";

// Sizes and positions in device pixels; setters take logical pixels.
export interface PhysicalSize {
  width: number;
  height: number;
}
export interface PhysicalPosition {
  x: number;
  y: number;
}

// A native window by label.
export class AppWindow {
  constructor(readonly label: string) {}

  static getByLabel(label: string): AppWindow {
    return new AppWindow(label);
  }

  private call<T = null>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    return invoke<T>(`plugin:window|${command}`, { label: this.label, ...args });
  }

  minimize() { return this.call("minimize"); }
  unminimize() { return this.call("unminimize"); }
  toggleMaximize() { return this.call("toggle_maximize"); }
  internalToggleMaximize() { return this.call("internal_toggle_maximize"); }
  close() { return this.call("close"); }
  show() { return this.call("show"); }
  hide() { return this.call("hide"); }
  setFocus() { return this.call("set_focus"); }
  center() { return this.call("center"); }
  startDragging() { return this.call("start_dragging"); }
  setSize(size: { width: number; height: number }) { return this.call("set_size", { value: size }); }
  setPosition(position: { x: number; y: number }) { return this.call("set_position", { value: position }); }

  isMaximized() { return this.call<boolean>("is_maximized"); }
  isMinimized() { return this.call<boolean>("is_minimized"); }
  isVisible() { return this.call<boolean>("is_visible"); }
  isFocused() { return this.call<boolean>("is_focused"); }
  title() { return this.call<string>("title"); }
  innerSize() { return this.call<PhysicalSize>("inner_size"); }
  outerPosition() { return this.call<PhysicalPosition>("outer_position"); }
  scaleFactor() { return this.call<number>("scale_factor"); }
}

// The window this page is shown in.
export function getCurrentWindow(): AppWindow {
  return new AppWindow(ipc().label);
}

// The labels of the open windows.
export function getAllWindows(): Promise<string[]> {
  return invoke<string[]>("plugin:window|get_all_windows");
}
