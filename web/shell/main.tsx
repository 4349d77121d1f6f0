import { useEffect } from "react";
import { createRoot } from "react-dom/client";
import { markFrontEndReady } from "../platform/ready";

function Splash() {
  useEffect(markFrontEndReady, []);
  return <div>Loading...</div>;
}

createRoot(document.getElementById("root")!).render(<Splash />);
