import { create } from "zustand";

// The model catalog of this window. Not wired yet: the loads do nothing.
export interface ModelStoreState {
  loadModels: () => Promise<void>;
  loadCuration: () => Promise<void>;
  loadAllowedModels: () => Promise<void>;
}

export const useModelStore = create<ModelStoreState>()(() => ({
  loadModels: async () => {},
  loadCuration: async () => {},
  loadAllowedModels: async () => {},
}));
