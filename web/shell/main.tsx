import { createRoot } from "react-dom/client";
import { installPageScripts } from "../platform/pageScripts";

installPageScripts();

function Splash() {
  return <div>Loading...</div>;
}

createRoot(document.getElementById("root")!).render(<Splash />);
