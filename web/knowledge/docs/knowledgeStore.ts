import { create } from "zustand";

// The signed-in user's knowledge documents. Not wired to the database yet.
export interface KnowledgeStoreState {
  loadDocuments: () => Promise<void>;
}

export const useKnowledgeStore = create<KnowledgeStoreState>()(() => ({
  loadDocuments: async () => {},
}));
