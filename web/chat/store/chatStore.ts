import { create } from "zustand";

export interface ConversationRecord {
  id: string;
  title: string;
  createdAt: string;
  updatedAt: string;
  autoTitled: boolean;
}

// The chat of this window. Not wired to the database yet.
export interface ChatStoreState {
  conversations: ConversationRecord[];
  activeConversationId: string | null;
  loadFromDb: () => Promise<void>;
  setActiveConversation: (id: string | null, options?: { skipLoad?: boolean }) => Promise<void>;
}

export const useChatStore = create<ChatStoreState>()((set) => ({
  conversations: [],
  activeConversationId: null,
  loadFromDb: async () => {},
  setActiveConversation: async (id) => set({ activeConversationId: id }),
}));
