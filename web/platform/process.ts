import { invoke } from "./invoke";

// Ends the program with the exit code.
export function exit(code = 0): Promise<void> {
  return invoke<void>("plugin:process|exit", { code });
}
