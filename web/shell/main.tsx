import { useEffect } from "react";
import { createRoot } from "react-dom/client";
import { installPageScripts } from "../platform/pageScripts";
import { markFrontEndReady } from "../platform/ready";

installPageScripts();

function Splash() {
  useEffect(markFrontEndReady, []);
  return <div>Loading...</div>;
}

createRoot(document.getElementById("root")!).render(<Splash />);
