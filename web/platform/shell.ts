import { invoke } from "./invoke";

// Opens a web, mail or phone address with the desktop's default handler.
export function open(path: string): Promise<void> {
  return invoke<void>("plugin:shell|open", { path });
}
