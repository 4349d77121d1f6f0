import { createRoot } from "react-dom/client";

function Splash() {
  return <div>Loading...</div>;
}

createRoot(document.getElementById("root")!).render(<Splash />);
